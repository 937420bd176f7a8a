/**
 * Turns the user channel's order and trade events into the window's state:
 * matched shares booked once with a hold, fills at a limit corrected to the
 * trade's real price, failed trades taken back, and diagnostics about orders
 * the market feed seems to miss and about unmatched remainders.
 */
import type { DiagTag } from '@app/diag';
import { cutId } from '@app/diag';
import { SIZE_EPSILON } from '@ladder/math/constants';
import { correctedAverage, priceCorrection } from '@ladder/math/averages';
import { bookShows, repriceBooked, sideIn, takeBooked } from '@ladder/math/booked';
import { restIsStale, shouldDropHold } from '@ladder/math/holds';
import { remainingShares, toNumber } from '@ladder/math/numbers';
import { orderStatusAction } from '@ladder/math/orderStatus';
import type { Fill, LadderPosition } from '@ladder/math/records';
import { bookFillOnSide, retimeFillOnSide, undoFillOnSide } from '@ladder/window/bookedFills';
import * as own from '@ladder/window/ownOrders';
import { rememberPushConfirmed } from '@ladder/window/registries';
import type { LadderWindowStore } from '@ladder/window/store';
import type { LadderClock, TimerHandle } from '@ladder/window/timers';
import { LADDER_TIMERS } from '@ladder/window/timers';
import { addFillSeen, deleteFillSeen, matchedNetOfFailed, setFillSeenHash } from './ledger';
import { namedMakerFills, ownOrderIn, tradeFillsOf, type OwnOrder, type TradeFill } from './tradeFills';
import '@ladder/diagTags';

export type BookResult = 'filled' | 'nofill' | 'unhandled';

export interface BookingDeps {
  store: LadderWindowStore;
  clock: LadderClock;
  logDiag(tag: DiagTag, data?: unknown): void;
  releaseReservation(id: string): void;
  /** A placement of `id` was seen: cancel it again when a recent cancellation missed it. */
  placementSeen(id: string): void;
  markLocalRealized(): void;
  soundOn(): boolean;
  playFillSound(): void;
  playCloseSound(): void;
  refreshPositions(): void;
  /** Book store: whether it is live, whether it rests size at a price, a resynchronisation. */
  bookLive(): boolean;
  bookHasSize(side: 'BUY' | 'SELL', price: number): boolean;
  bookEventCounters(): unknown;
  ressincronizar(): void;
  /** When the window's first positions reading was applied (ms); null before it. */
  firstPositionsAt(): number | null;
}

export interface OrderFillInput {
  orderId: string;
  token: string;
  side: 'BUY' | 'SELL';
  matched: number;
  price: number;
  isCancel: boolean;
  isPlacement: boolean;
  origem: string;
  /** When the trade matched (ms), where the event says; else the fill counts as matched now. */
  matchAt?: number;
}

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);
const str = (v: unknown) => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');
const num = (v: unknown) => (typeof v === 'string' || typeof v === 'number' ? toNumber(v) : NaN);
const up = (v: unknown) => str(v).toUpperCase();
const EMPTY: LadderPosition = { size: 0, avgPrice: 0, oppSize: 0, oppAvg: 0 };

/** The id of an order an event says is over. */
export function deadOrderIdOf(order: unknown): string | null {
  if (!isRec(order)) return null;
  const id = str(order.id);
  if (!id) return null;
  const ends = (v: unknown) => ['CANCEL', 'EXPIRED', 'REJECT'].some((w) => up(v).startsWith(w));
  return ends(order.status) || ends(order.type) ? id : null;
}

export function reservationFilled(
  reservations: readonly { id: string; size: number }[],
  orderId: string,
  matched: number,
  tol = 0.01,
): boolean {
  return reservations.some((r) => r.id === orderId && r.size > 0 && matched >= r.size - tol);
}

export function remainderReason(f: { encheu: boolean; voceCancelou: boolean; venueCancelou: boolean; naLista: boolean }) {
  if (f.encheu) return 'encheu';
  if (f.voceCancelou) return 'voce-cancelou';
  if (f.venueCancelou) return 'polymarket-cancelou';
  if (f.naLista) return 'no-book';
  return 'sumiu-da-lista';
}

export function createFillBooking(d: BookingDeps) {
  const { store, clock } = d;
  const st = () => store.getState();
  const now = () => clock.now();
  let muteTimer: TimerHandle | null = null;
  let lastResync = -Infinity;

  function sideOf(token: string): 'prim' | 'opp' | null {
    const { token: t, opp } = st().params;
    if (token && token === t) return 'prim';
    if (token && opp && token === opp) return 'opp';
    return null;
  }

  const sizeKey = (s: 'prim' | 'opp') => (s === 'prim' ? 'size' : 'oppSize');
  const avgKey = (s: 'prim' | 'opp') => (s === 'prim' ? 'avgPrice' : 'oppAvg');

  function bookMuteCheck(orderId: string, side: 'BUY' | 'SELL', price: number) {
    if (muteTimer != null) return;
    muteTimer = clock.set(() => {
      muteTimer = null;
      const s = st();
      if (own.isDead(s, orderId) || own.countedOf(s, orderId) > SIZE_EPSILON) return;
      if (!d.bookLive() || d.bookHasSize(side, price)) return;
      d.logDiag('book.mudo', { id: cutId(orderId), lado: side, preco: price, book: d.bookEventCounters() });
      if (now() - lastResync >= 30_000) {
        lastResync = now();
        d.ressincronizar();
      }
    }, LADDER_TIMERS.bookMuteCheck);
  }

  function checkRemainder(orderId: string, original: number, matched: number) {
    const s = st();
    if (!(remainingShares(original, matched) > SIZE_EPSILON) || own.isWatchingRemainder(s, orderId)) return;
    store.setState({ ownOrders: own.watchRemainder(s.ownOrders, orderId) });
    LADDER_TIMERS.remainderVerdicts.forEach((ms, i) => {
      clock.set(() => {
        const c = st();
        const counted = own.countedOf(c, orderId);
        const naLista = c.serverOrders.some((o) => String(o.id) === orderId);
        const voceCancelou = own.isCancelledByMe(c, orderId);
        const flags = {
          encheu: counted >= original - SIZE_EPSILON,
          voceCancelou,
          venueCancelou: own.isDead(c, orderId) && !voceCancelou,
          naLista,
        };
        d.logDiag('resto.veredito', {
          id: cutId(orderId),
          pedido: original,
          casado: matched,
          resto: remainingShares(original, matched),
          casadoAgora: counted,
          restoAgora: remainingShares(original, counted),
          encheu: flags.encheu,
          [i === 0 ? 'naListaEm6s' : 'naListaEm20s']: naLista,
          venueMatou: flags.venueCancelou,
          voceCancelou,
          motivo: remainderReason(flags),
          apos: ms,
        });
      }, ms);
    });
  }

  function applyMatchedToPending(orderId: string, matched: number) {
    const s = st();
    const row = own.pendingRowOf(s, orderId);
    let removed = false;
    let ownOrders = s.ownOrders;
    if (row && matched < row.original_size - SIZE_EPSILON) {
      checkRemainder(orderId, row.original_size, matched);
      ownOrders = own.updatePending(st().ownOrders, orderId, { ...row, size_matched: matched });
    } else if (row) {
      removed = true;
      ownOrders = own.dropPending(ownOrders, [orderId]);
    }
    const listed = s.serverOrders.find((o) => String(o.id) === orderId);
    let finished = false;
    let original = NaN;
    if (listed) {
      original = num(listed.original_size ?? listed.size);
      finished = !Number.isFinite(original) || matched >= original - SIZE_EPSILON;
    }
    if (removed) original = row!.original_size;
    if (removed || finished) ownOrders = own.hideCancelling(ownOrders, [orderId], now());
    store.setState({ ownOrders });
    if (removed || finished) {
      d.releaseReservation(orderId);
      const rest = remainingShares(original, matched);
      if (!(rest >= 5)) st().markDead(orderId);
    }
  }

  function addCorrection(orderId: string, qty: number, price: number) {
    if (!(qty > SIZE_EPSILON)) return;
    const s = st();
    const cur = own.priceCorrectionOf(s, orderId);
    const next = cur ? { qty: cur.qty + qty, price: cur.price } : { qty, price };
    store.setState({ ownOrders: own.patch(s.ownOrders, orderId, { priceCorrection: next }) });
  }

  function applyCorrection(orderId: string, token: string, side: 'BUY' | 'SELL', qty: number, realPrice: number) {
    const s = st();
    const cur = own.priceCorrectionOf(s, orderId);
    if (!cur || !(cur.qty > SIZE_EPSILON)) return;
    const c = Math.min(qty, cur.qty);
    const left = cur.qty - c;
    const rest = left > SIZE_EPSILON ? { ...cur, qty: left } : undefined;
    store.setState({ ownOrders: own.patch(s.ownOrders, orderId, { priceCorrection: rest }) });
    const which = sideOf(token);
    if (Math.abs(realPrice - cur.price) < 1e-9 || !which) return;
    const ajuste = priceCorrection(c, cur.price, realPrice);
    d.logDiag('preco.corrigido', { id: cutId(orderId), lado: side, cotas: c, limite: cur.price, real: realPrice, ajuste });
    if (side === 'BUY') {
      const pos = st().position;
      if (pos && pos[sizeKey(which)] > 0) {
        const book = st().booked[which];
        const shows = bookShows(book, sideIn(pos, which));
        const next = { ...pos, [avgKey(which)]: correctedAverage(pos[sizeKey(which)], pos[avgKey(which)], ajuste) };
        if (book && shows) {
          store.setState({ booked: { ...st().booked, [which]: repriceBooked(book, orderId, c, cur.price, realPrice) } });
        }
        st().setPosition(next);
        retargetHold(next);
      }
    } else {
      store.setState({ realized: st().realized + ajuste });
      d.markLocalRealized();
    }
  }

  /** A hold keeps showing what the window booked, so a correction moves the held position too. */
  function retargetHold(pos: LadderPosition) {
    const h = st().hold;
    if (h) store.setState({ hold: { ...h, pos } });
  }

  function applyOrderFill(o: OrderFillInput): BookResult {
    const which = sideOf(o.token);
    if (!which) return 'unhandled';
    const s0 = st();
    const id = o.orderId;
    if (own.inFlightBuyOf(s0, id) && (o.isCancel || o.matched > SIZE_EPSILON || (o.isPlacement && !(o.matched > SIZE_EPSILON)))) {
      store.setState({ ownOrders: own.setInFlightBuy(s0.ownOrders, id, null) });
    }
    if (o.isCancel) {
      st().markDead(id);
      const s = st();
      store.setState({ ownOrders: own.patch(own.dropPending(s.ownOrders, [id]), id, { cancelRetryAt: undefined }) });
      d.releaseReservation(id);
    }
    if (o.isPlacement && !(o.matched > SIZE_EPSILON) && which === 'prim') bookMuteCheck(id, o.side, o.price);
    if (o.isPlacement) d.placementSeen(id);
    if (o.matched > SIZE_EPSILON) {
      applyMatchedToPending(id, o.matched);
      if (reservationFilled(own.sellReservations(st()), id, o.matched)) d.releaseReservation(id);
    }

    const s = st();
    const counted = own.countedOf(s, id);
    const opt = own.optimisticOf(s, id);
    const act = orderStatusAction({
      matched: o.matched,
      counted,
      side: o.side,
      isCancel: o.isCancel,
      isPlacement: o.isPlacement,
      optimistic: !!opt,
    });
    const washed = act.action === 'shrink' && !restIsStale(opt?.appliedAt, s.lastServerApplication);
    d.logDiag('ws.order', {
      id: cutId(id),
      tipo: o.origem,
      side: o.side,
      lado: which,
      matched: o.matched,
      contado: counted,
      preco: o.price,
      acao: washed ? 'shrink:lavado' : act.action,
      qtd: act.qty,
      promessa: act.dropHold,
    });
    if (act.action === 'ignore' && o.matched < counted - SIZE_EPSILON) {
      d.logDiag('ordem.matched.recuou', { id: cutId(id), matched: o.matched, contado: counted });
    }
    const holdBefore = s.hold;
    const patch: Partial<ReturnType<typeof st>> = { ownOrders: own.count(s.ownOrders, id, act.counted) };
    if (!washed && shouldDropHold(act.dropHold, s.hold, id)) patch.hold = null;
    store.setState(patch);
    if (act.action === 'ignore' || washed) return 'nofill';

    const t = now();
    if (act.action === 'shrink') {
      const pos = st().position ?? EMPTY;
      const sk = sizeKey(which);
      const ak = avgKey(which);
      const size = pos[sk];
      const avg = pos[ak];
      const removed = Math.min(act.qty, size);
      const left = size - removed;
      const nextAvg = left > 0 ? (size * avg - removed * (opt?.price ?? avg)) / left : 0;
      const next = { ...pos, [sk]: left, [ak]: nextAvg };
      const book = st().booked[which];
      if (book && bookShows(book, sideIn(pos, which))) {
        store.setState({ booked: { ...st().booked, [which]: takeBooked(book, id, removed).book } });
      }
      st().setPosition(next);
      const flags = { ...st().localAverage, [which]: left > 0 ? st().localAverage[which] : false };
      store.setState({ localAverage: flags, ...(holdBefore ? { hold: { ...holdBefore, pos: next } } : {}) });
      return 'filled';
    }

    if (!o.origem.startsWith('trade:')) addCorrection(id, act.qty, o.price);
    const booked = bookFillOnSide(
      store,
      { which, orderId: id, side: o.side, qty: act.qty, price: o.price, at: Number.isFinite(o.matchAt) ? o.matchAt! : t },
      t,
    );
    if (o.side !== 'BUY') {
      store.setState({ ownOrders: own.patch(st().ownOrders, id, { averageBeforeSale: booked.avgBefore }) });
      d.markLocalRealized();
    }
    return 'filled';
  }

  function onOrderEvent(order: Rec): BookResult {
    const token = str(order.token_id) || str(order.asset_id);
    const id = str(order.id);
    const raw = num(order.size_matched);
    const price = num(order.price);
    const side = up(order.side);
    const status = up(order.status);
    const type = up(order.type);
    if (!id || !Number.isFinite(raw) || !Number.isFinite(price) || (side !== 'BUY' && side !== 'SELL')) {
      const dead = deadOrderIdOf(order);
      if (dead) {
        st().markDead(dead);
        d.releaseReservation(dead);
      }
      d.logDiag('order.descartado', {
        motivo: 'campos',
        id: cutId(id),
        token: cutId(token),
        status,
        tipo: type,
        temId: !!id,
        casado: order.size_matched ?? null,
        preco: order.price ?? null,
        side,
        marcouMorta: !!dead,
      });
      return 'unhandled';
    }
    if (seenOrders.size >= 1_000) seenOrders.clear();
    seenOrders.set(id, { side, size: num(order.original_size) > 0 ? num(order.original_size) : null, token: token || null });
    const s = st();
    const matched = matchedNetOfFailed(own.failedLedger(s), id, raw);
    const falhado = own.failedOf(s, id);
    if (falhado > 0) d.logDiag('order.desconta.falhado', { id: cutId(id), bruto: raw, falhado, liquido: matched });
    const isCancel = status.startsWith('CANCEL') || type.startsWith('CANCEL');
    if (!isCancel && (status === 'LIVE' || status === 'MATCHED')) {
      rememberPushConfirmed(
        s.push,
        {
          id,
          asset_id: token,
          side,
          price: str(order.price),
          original_size: str(order.original_size) || undefined,
          size_matched: str(order.size_matched),
          status,
        },
        now(),
      );
      s.touch();
    }
    const r = applyOrderFill({
      orderId: id,
      token,
      side,
      matched,
      price,
      isCancel,
      isPlacement: type === 'PLACEMENT' || status === 'LIVE',
      origem: type || status || 'order',
    });
    if (r === 'unhandled')
      d.logDiag('order.descartado', { motivo: 'token', id: cutId(id), token: cutId(token), status, tipo: type });
    return r;
  }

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

  // What order events told of the trader's orders, for a trade that arrives after their rows are gone.
  const seenOrders = new Map<string, OwnOrder>();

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
        // Matched before the window's first positions reading, which already holds it. An order with a
        // count (seeded from its first list, or booked from a cumulative event) already holds these
        // shares too; only an order without one learns them here, so its later events do not book them.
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

  return {
    onOrderEvent,
    onTradeEvent,
    applyOrderFill,
    undoTrade,
    addCorrection,
    applyCorrection,
    bookMuteCheck,
    applyMatchedToPending,
    checkRemainder,
    stop() {
      if (muteTimer != null) clock.clear(muteTimer);
      muteTimer = null;
    },
  };
}

export type FillBooking = ReturnType<typeof createFillBooking>;
