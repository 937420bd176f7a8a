/**
 * Seeded exchange histories for the permutation tests: the trader's fills on
 * both tokens of a pair, as maker and taker, each trade MATCHED then MINED and
 * CONFIRMED, or FAILED; the user channel delivering them late, twice, out of
 * order, and losing what comes while it is down; answers late past their time
 * limit; readings and open-order lists answering from an older snapshot.
 */
import { applyBuyFill, applySellFill } from '@ladder/math/averages';
import type { OpenOrderRow } from '@ladder/math/records';
import { OPPOSITE, TOKEN, row, type ExchangeView } from './testWindow';

type Side = 'BUY' | 'SELL';

export interface GenTrade {
  id: string;
  order: string;
  token: string;
  side: Side;
  qty: number;
  price: number;
  maker: boolean;
  matchAt: number;
  minedAt: number;
  confirmedAt: number;
  failedAt: number | null;
}

export interface Delivery {
  at: number;
  what: 'event' | 'answer' | 'sent';
  msg: unknown;
  /** A buy sent under a temporary key. */
  sent?: { key: string; token: string; size: number };
  answer?: {
    id: string;
    sentAs: string;
    status: string;
    token: string;
    price: number;
    size: number;
    side: Side;
    making: string;
    taking: string;
    late: boolean;
  };
}

export interface GenHistory {
  start: { prim: { size: number; avg: number }; opp: { size: number; avg: number } };
  trades: GenTrade[];
  deliveries: Delivery[];
  /** When the channel was down: [from, to) in ms, the reconnection at `to`. */
  outages: [number, number][];
  /** Orders of the window resting before the history. */
  mine: string[];
  /** When a reading answers from an older snapshot, how much older (ms), by when it is asked. */
  staleBy(askedAt: number): number;
  end: number;
}

const round2 = (x: number) => Math.round(x * 100) / 100;

/** A history starting at `t0` (ms), drawn from `rand` (a seeded generator, so a failing one can be replayed). */
export function drawHistory(rand: () => number, t0: number): GenHistory {
  const between = (a: number, b: number) => a + rand() * (b - a);
  const start = {
    prim: rand() < 0.5 ? { size: 10, avg: 0.45 } : { size: 0, avg: 0 },
    opp: rand() < 0.5 ? { size: 8, avg: 0.55 } : { size: 0, avg: 0 },
  };
  const held = { [TOKEN]: start.prim.size, [OPPOSITE]: start.opp.size } as Record<string, number>;
  const trades: GenTrade[] = [];
  const n = 2 + Math.floor(rand() * 5);
  let at = t0 + 1_000;
  for (let i = 0; i < n; i++) {
    at += Math.round(between(300, 9_000));
    const token = rand() < 0.6 ? TOKEN : OPPOSITE;
    const sells = held[token] >= 1;
    const side: Side = sells && rand() < 0.4 ? 'SELL' : 'BUY';
    const qty = side === 'SELL' ? round2(between(0.5, held[token])) : round2(between(1, 15));
    if (!(qty > 0)) continue;
    const price = round2(between(0.2, 0.8));
    const maker = side === 'SELL' || rand() < 0.5;
    const failed = rand() < 0.15;
    const minedAt = at + Math.round(between(1_500, 5_000));
    const tr: GenTrade = {
      id: `t${i}`,
      order: `0x${maker ? 'rest' : 'take'}${i}`,
      token,
      side,
      qty,
      price,
      maker,
      matchAt: at,
      minedAt,
      confirmedAt: minedAt + Math.round(between(1_500, 6_000)),
      failedAt: failed ? at + Math.round(between(1_000, 12_000)) : null,
    };
    trades.push(tr);
    // A sale never takes more than the exchange holds of it, whatever fails.
    if (side === 'BUY' && !failed) held[token] = held[token] + qty;
    if (side === 'SELL') held[token] = held[token] - qty;
  }
  const last = Math.max(t0 + 2_000, ...trades.map((t) => Math.max(t.failedAt ?? 0, t.confirmedAt)));
  const outages: [number, number][] = [];
  for (let o = Math.floor(rand() * 3); o > 0; o--) {
    const from = Math.round(between(t0 + 1_000, last));
    outages.push([from, from + Math.round(between(2_000, 10_000))]);
  }
  const down = (t: number) => outages.some(([a, b]) => t >= a && t < b);
  const deliveries: Delivery[] = [];
  const deliver = (when: number, msg: unknown) => {
    for (let copies = rand() < 0.15 ? 2 : 1; copies > 0; copies--) {
      const t = Math.round(when + between(30, 1_500));
      if (!down(t)) deliveries.push({ at: t, what: 'event', msg });
    }
  };
  for (const tr of trades) {
    const trade = (status: string, extra: object = {}) => ({
      event_type: 'trade',
      id: tr.id,
      status,
      side: tr.maker ? (tr.side === 'BUY' ? 'SELL' : 'BUY') : tr.side,
      size: String(tr.qty),
      price: String(tr.price),
      asset_id: tr.token,
      trader_side: tr.maker ? 'MAKER' : 'TAKER',
      taker_order_id: tr.maker ? `0xother-${tr.id}` : tr.order,
      match_time: String(Math.floor(tr.matchAt / 1000)),
      maker_orders: [
        {
          order_id: tr.maker ? tr.order : `0xother-${tr.id}`,
          asset_id: tr.token,
          side: tr.maker ? tr.side : tr.side === 'BUY' ? 'SELL' : 'BUY',
          matched_amount: String(tr.qty),
          price: String(tr.price),
        },
      ],
      ...extra,
    });
    deliver(tr.matchAt, trade('MATCHED'));
    if (tr.failedAt != null) deliver(tr.failedAt, trade('FAILED'));
    else {
      deliver(tr.minedAt, trade('MINED', { transaction_hash: `0xh${tr.id}` }));
      deliver(tr.confirmedAt, trade('CONFIRMED', { transaction_hash: `0xh${tr.id}` }));
    }
    const size = tr.maker ? tr.qty * 2 : tr.qty;
    const order = {
      event_type: 'order',
      id: tr.order,
      asset_id: tr.token,
      side: tr.side,
      price: String(tr.price),
      original_size: String(size),
      size_matched: String(tr.qty),
      status: tr.maker ? 'LIVE' : 'MATCHED',
      type: 'UPDATE',
    };
    if (tr.maker || rand() < 0.5) deliver(tr.matchAt, order);
    if (!tr.maker) {
      const late = rand() < 0.2;
      const key = `flight-${tr.id}`;
      deliveries.push({
        at: Math.round(tr.matchAt - between(50, 400)),
        what: 'sent',
        msg: null,
        sent: { key, token: tr.token, size: tr.qty },
      });
      const answerAt = Math.round(tr.matchAt + (late ? between(10_500, 14_000) : between(100, 2_500)));
      deliveries.push({
        at: answerAt,
        what: 'answer',
        msg: null,
        answer: {
          id: tr.order,
          sentAs: key,
          status: 'matched',
          token: tr.token,
          price: tr.price,
          size: tr.qty,
          side: tr.side,
          making: String(round2(tr.qty * tr.price * 1e4) / 1e4),
          taking: String(tr.qty),
          late,
        },
      });
    }
  }
  deliveries.sort((a, b) => a.at - b.at);
  const stale = new Map<number, number>();
  return {
    start,
    trades,
    deliveries,
    outages,
    mine: trades.filter((t) => t.maker).map((t) => t.order),
    staleBy: (askedAt) => {
      const k = Math.floor(askedAt / 1000);
      if (!stale.has(k)) stale.set(k, rand() < 0.3 ? Math.round(between(2_000, 9_000)) : 0);
      return stale.get(k)!;
    },
    end: Math.max(last, ...deliveries.map((d) => d.at), ...outages.map(([, b]) => b)),
  };
}

type Position = { size: number; avg: number };

/** Each token's position and the realized figure once every trade shown by `shows` has been applied in match order. */
export function exchangeFigures(h: GenHistory, shows: (t: GenTrade) => boolean) {
  const side: Record<string, Position> = { [TOKEN]: { ...h.start.prim }, [OPPOSITE]: { ...h.start.opp } };
  let realized = 0;
  for (const t of [...h.trades].sort((a, b) => a.matchAt - b.matchAt)) {
    if (!shows(t)) continue;
    const p = side[t.token];
    const r = (t.side === 'BUY' ? applyBuyFill : applySellFill)(p.size, p.avg, t.qty, t.price);
    side[t.token] = { size: r.size, avg: r.avg };
    realized += r.realized;
  }
  return { prim: side[TOKEN], opp: side[OPPOSITE], realized };
}

/** What the exchange answers a reading asked at `at`: trades show from MINED on, until they fail. */
export function exchangeAt(h: GenHistory, askedAt: number, what: 'positions' | 'orders'): ExchangeView {
  const at = askedAt - h.staleBy(askedAt);
  const f = exchangeFigures(h, (t) => t.minedAt <= at && !(t.failedAt != null && t.failedAt <= at));
  const positions = [
    ...(f.prim.size > 0 ? [row(f.prim.size, f.prim.avg, TOKEN)] : []),
    ...(f.opp.size > 0 ? [row(f.opp.size, f.opp.avg, OPPOSITE)] : []),
  ];
  const orders: OpenOrderRow[] =
    what === 'orders'
      ? h.trades
          .filter((t) => t.maker)
          .map((t) => ({
            id: t.order,
            asset_id: t.token,
            side: t.side,
            price: String(t.price),
            original_size: String(t.qty * 2),
            size_matched: t.matchAt <= at && !(t.failedAt != null && t.failedAt <= at) ? String(t.qty) : '0',
            status: 'LIVE',
          }))
      : [];
  return { positions, realized: f.realized, fills: [], orders };
}
