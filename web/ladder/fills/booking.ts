/**
 * Turns the user channel's order and trade events into the window's state:
 * matched shares booked once with a hold, fills at a limit corrected to the
 * trade's real price, failed trades taken back, and diagnostics about orders
 * the market feed seems to miss and about unmatched remainders. The parts
 * live beside it; this puts them together and reads the order events.
 */
import { cutId } from '@app/diag';
import * as own from '@ladder/state/ownOrders';
import { rememberPushConfirmed } from '@ladder/state/registries';
import type { BookingDeps, BookResult } from './bookingTypes';
import { deadOrderIdOf, num, str, up, type Rec } from './eventFields';
import { matchedNetOfFailed } from './ledger';
import { createOrderFill } from './orderFill';
import { createOrderWatch } from './orderWatch';
import { createPriceCorrections } from './priceCorrections';
import { createTradeBooking } from './tradeBooking';
import type { OwnOrder } from './tradeFills';
import '@ladder/diagTags';

export type { BookingDeps, BookResult, OrderFillInput } from './bookingTypes';
export { deadOrderIdOf, remainderReason, reservationFilled } from './eventFields';

export function createFillBooking(d: BookingDeps) {
  const { store, clock } = d;
  const st = () => store.getState();
  const now = () => clock.now();
  const watch = createOrderWatch(d);
  const corrections = createPriceCorrections(d);
  const { applyOrderFill, applyMatchedToPending } = createOrderFill(d, watch, corrections);
  // What order events told of the trader's orders, for a trade that arrives after their rows are gone.
  const seenOrders = new Map<string, OwnOrder>();
  const { onTradeEvent, undoTrade } = createTradeBooking(d, { applyOrderFill }, corrections, seenOrders);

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

  return {
    onOrderEvent,
    onTradeEvent,
    applyOrderFill,
    undoTrade,
    addCorrection: corrections.addCorrection,
    applyCorrection: corrections.applyCorrection,
    bookMuteCheck: watch.bookMuteCheck,
    applyMatchedToPending,
    checkRemainder: watch.checkRemainder,
    stop: watch.stop,
  };
}

export type FillBooking = ReturnType<typeof createFillBooking>;
