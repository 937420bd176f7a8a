/**
 * Books what an order matched beyond what the window counted of it: onto the
 * shown position with a hold, into its pending row, its reservation and its
 * remainder watch; an optimistic buy the exchange matched less of shrinks.
 */
import { cutId } from '@app/diag';
import { bookShows, sideIn, takeBooked } from '@ladder/math/booked';
import { SIZE_EPSILON } from '@ladder/math/constants';
import { restIsStale, shouldDropHold } from '@ladder/math/holds';
import { remainingShares } from '@ladder/math/numbers';
import { orderStatusAction } from '@ladder/math/orderStatus';
import { bookFillOnSide } from '@ladder/state/bookedFills';
import * as own from '@ladder/state/ownOrders';
import type { BookingDeps, BookResult, OrderFillInput } from './bookingTypes';
import { avgKey, EMPTY, num, reservationFilled, sideOfToken, sizeKey } from './eventFields';
import type { OrderWatch } from './orderWatch';
import type { PriceCorrections } from './priceCorrections';
import '@ladder/diagTags';

export function createOrderFill(d: BookingDeps, watch: OrderWatch, corrections: Pick<PriceCorrections, 'addCorrection'>) {
  const { store, clock } = d;
  const st = () => store.getState();
  const now = () => clock.now();
  const sideOf = (token: string) => sideOfToken(store, token);
  const { bookMuteCheck, checkRemainder } = watch;
  const { addCorrection } = corrections;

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
    if (removed || finished) {
      ownOrders = own.hideCancelling(own.transition(ownOrders, orderId, { kind: 'matched', full: true }), [orderId], now());
    }
    store.setState({ ownOrders });
    if (removed || finished) {
      d.releaseReservation(orderId);
      const rest = remainingShares(original, matched);
      if (!(rest >= 5)) st().markDead(orderId);
    }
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
      store.setState({ ownOrders: own.transition(st().ownOrders, id, { kind: 'cancelled' }) });
      st().markDead(id);
      const s = st();
      store.setState({ ownOrders: own.patch(own.dropPending(s.ownOrders, [id]), id, { cancelRetryAt: undefined }) });
      d.releaseReservation(id);
    }
    const news = o.isCancel ? null : o.matched > SIZE_EPSILON ? 'matched' : o.isPlacement ? 'placed' : null;
    if (news)
      store.setState({
        ownOrders: own.transition(st().ownOrders, id, news === 'matched' ? { kind: 'matched', full: false } : { kind: news }),
      });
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

  return { applyOrderFill, applyMatchedToPending };
}

export type OrderFill = ReturnType<typeof createOrderFill>;
