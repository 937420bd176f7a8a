/**
 * Books the trader's fills of a user-channel trade once per trade and order,
 * records those a reading already holds, and takes back a trade that failed.
 */
import { cutId } from '@app/diag';
import { SIZE_EPSILON } from '@ladder/math/constants';
import type { Fill } from '@ladder/math/records';
import { retimeFillOnSide, undoFillOnSide } from '@ladder/state/bookedFills';
import * as own from '@ladder/state/ownOrders';
import type { BookingDeps, BookResult } from './bookingTypes';
import { num, sideOfToken, str, up, type Rec } from './eventFields';
import { addFillSeen, deleteFillSeen, setFillSeenHash } from './ledger';
import type { OrderFill } from './orderFill';
import type { PriceCorrections } from './priceCorrections';
import { namedMakerFills, ownOrderIn, tradeFillsOf, type OwnOrder, type TradeFill } from './tradeFills';
import '@ladder/diagTags';

export function createTradeBooking(
  d: BookingDeps,
  orderFill: Pick<OrderFill, 'applyOrderFill'>,
  corrections: Pick<PriceCorrections, 'applyCorrection'>,
  seenOrders: ReadonlyMap<string, OwnOrder>,
) {
  const { store, clock } = d;
  const st = () => store.getState();
  const now = () => clock.now();
  const sideOf = (token: string) => sideOfToken(store, token);
  const { applyOrderFill } = orderFill;
  const { applyCorrection } = corrections;

  function undoTrade(fill: { orderId: string; token: string; side: 'BUY' | 'SELL'; price: number }, qty: number, key: string) {
    const which = sideOf(fill.token);
    if (!which) return;
    const u = undoFillOnSide(store, which, fill.orderId, qty);
    d.logDiag('trade.desfeito', {
      id: cutId(fill.orderId),
      lado: fill.side,
      qtd: qty,
      tirado: u.taken,
      preco: fill.price,
      de: u.from,
      para: u.to,
      medio: u.avg,
      realizado: u.realized,
    });
    const after = st();
    const fillsSeen = deleteFillSeen(after.fillsSeen, key);
    store.setState({
      ownOrders: own.count(after.ownOrders, fill.orderId, Math.max(0, own.countedOf(after, fill.orderId) - qty)),
      localFills: after.localFills.filter((f) => f.id !== key),
      ...(fillsSeen ? { fillsSeen } : {}),
    });
    if (u.realized !== 0) d.markLocalRealized();
    d.refreshPositions();
  }

  function tradeFills(trade: Rec): TradeFill[] {
    const r = tradeFillsOf(
      trade,
      ownOrderIn({ ...st(), pending: own.pendingRows(st()) }, (id) => seenOrders.get(id)),
    );
    if (!r.ok || r.skipped.length > 0) {
      const why = r.ok ? r.skipped.map((x) => `${cutId(x.orderId)}:${x.motivo}`).join(',') : r.motivo;
      d.logDiag('trade.descartado', { trade: cutId(str(trade.id)), status: up(trade.status), motivo: why });
    }
    return r.ok ? r.fills : [];
  }

  /** Unix seconds or ms of when the trade matched; NaN when the event does not say. */
  function matchTimeMs(trade: Rec): number {
    const v = num(trade.match_time ?? trade.matchtime);
    if (!Number.isFinite(v)) return NaN;
    return v < 1e12 ? v * 1000 : v;
  }

  function onTradeEvent(trade: Rec): BookResult {
    const tradeId = str(trade.id);
    if (!tradeId) return 'unhandled';
    const status = up(trade.status);
    if (status === 'RETRYING') return 'nofill';
    const hash = str(trade.transaction_hash);
    let booked = false;
    let outside = false;
    const first = d.firstPositionsAt();
    const matchedAt = matchTimeMs(trade);
    const beforeReading = status !== 'MATCHED' && first != null && matchedAt < first;
    const fills = tradeFills(trade);
    // Fills of the order booked from its answer or events move to when the trade says they matched.
    const retime = (f: TradeFill) => {
      const which = sideOf(f.token);
      if (which) retimeFillOnSide(store, which, f.orderId, matchedAt);
    };
    // An order filled before the window opened is in no list; its fills still need their fee.
    if (beforeReading) fills.push(...namedMakerFills(trade).filter((n) => !fills.some((f) => f.orderId === n.orderId)));
    for (const f of fills) {
      const key = `${tradeId}:${f.orderId}`;
      const s = st();
      const already = own.bookedByTrade(s, f.orderId, tradeId);
      const soFar = own.matchedByTradesOf(s, f.orderId);
      if (status === 'FAILED') {
        const { orders, recorded } = own.recordFailedTrade(s.ownOrders, f.orderId, tradeId, f.qty);
        if (recorded) {
          store.setState({ ownOrders: orders });
          d.logDiag('trade.falhou', {
            trade: cutId(tradeId),
            id: cutId(f.orderId),
            lado: f.side,
            qtd: f.qty,
            jaContado: already ?? 0,
            falhadoNaOrdem: own.failedOf(st(), f.orderId),
          });
        }
        if (already !== undefined) {
          const forgotten = own.setBookedByTrade(st().ownOrders, f.orderId, tradeId, undefined);
          store.setState({ ownOrders: own.patch(forgotten, f.orderId, { matchedByTrades: Math.max(0, soFar - already) }) });
          undoTrade(f, already, key);
        } else if (recorded) {
          // Its earlier statuses were lost, but the order's answer or its events may have counted its
          // shares: what the order counts beyond the trades seen is taken back, up to the trade.
          const unseen = Math.min(f.qty, own.countedOf(s, f.orderId) - soFar);
          if (unseen > SIZE_EPSILON) undoTrade(f, unseen, key);
        }
        continue;
      }
      // A failed trade is final: a repeat of one of its earlier statuses books nothing.
      if (own.tradeFailed(s, f.orderId, tradeId)) continue;
      if (already !== undefined) {
        const fillsSeen = hash ? setFillSeenHash(s.fillsSeen, key, hash) : null;
        if (fillsSeen) store.setState({ fillsSeen });
        retime(f);
        continue;
      }
      const entry = { q: f.qty, p: f.price, t: f.taker, a: f.token, s: f.side, em: now(), ...(hash ? { h: hash } : {}) };
      if (beforeReading) {
        // Matched before the positions reading of the latest (re)connection, which already holds it.
        // An order with a count (seeded from a list, or booked from a cumulative event) already holds
        // these shares too; only an order without one learns them here, so its later events do not
        // book them.
        const fillsSeen = addFillSeen(s.fillsSeen, key, entry);
        const unknown = !own.hasCount(s, f.orderId);
        const booked = own.setBookedByTrade(s.ownOrders, f.orderId, tradeId, f.qty);
        store.setState({
          ownOrders: unknown ? own.patch(booked, f.orderId, { matchedByTrades: soFar + f.qty, counted: soFar + f.qty }) : booked,
          ...(fillsSeen ? { fillsSeen } : {}),
        });
        retime(f);
        continue;
      }
      const fillsSeen = addFillSeen(s.fillsSeen, key, entry);
      const localFill: Fill = { time: Math.floor(now() / 1000), asset: f.token, side: f.side, size: f.qty, price: f.price };
      store.setState({
        ownOrders: own.patch(own.setBookedByTrade(s.ownOrders, f.orderId, tradeId, f.qty), f.orderId, {
          matchedByTrades: soFar + f.qty,
        }),
        localFills: s.localFills.some((l) => l.id === key) ? s.localFills : [...s.localFills, { id: key, fill: localFill }],
        ...(fillsSeen ? { fillsSeen } : {}),
      });
      if (d.soundOn()) (f.side === 'SELL' ? d.playCloseSound : d.playFillSound)();
      const r = applyOrderFill({
        orderId: f.orderId,
        token: f.token,
        side: f.side,
        matched: soFar + f.qty,
        price: f.price,
        isCancel: false,
        isPlacement: false,
        origem: `trade:${status}`,
        matchAt: matchedAt,
      });
      if (r === 'unhandled') outside = true;
      else booked = true;
      applyCorrection(f.orderId, f.token, f.side, f.qty, f.price);
      retime(f);
    }
    return booked ? 'filled' : outside ? 'unhandled' : 'nofill';
  }

  return { onTradeEvent, undoTrade };
}
