/**
 * What an acknowledged order leaves in the window at once: a pending row
 * until the order list shows it, and the fill the acknowledgement proves.
 */
import { cutId, type DiagTag } from '@app/diag';
import { SIZE_EPSILON } from '@ladder/math/constants';
import { inferFill } from '@ladder/math/fillInference';
import { orderAnswerId, type OrderAnswer } from '@ladder/rest/records';
import { bookFillOnSide } from '@ladder/state/bookedFills';
import * as own from '@ladder/state/ownOrders';
import type { PendingOrderRow } from '@ladder/state/records';
import type { LadderWindowStore } from '@ladder/state/store';
import './diagTags';

export interface BookingContext {
  store: LadderWindowStore;
  now(): number;
  logDiag(tag: DiagTag, data?: unknown): void;
}

const fillStatus = (answer: OrderAnswer) => {
  const s = (answer.status ?? '').toLowerCase();
  return s === 'matched' || s === 'delayed' ? s : null;
};

/** Adds the row an acknowledged order shows until the order list has it. */
export function addPendingRow(
  ctx: BookingContext,
  answer: OrderAnswer,
  token: string,
  price: number,
  size: number,
  side: 'BUY' | 'SELL',
): void {
  const id = orderAnswerId(answer);
  const s = ctx.store.getState();
  if (!id || own.isDead(s, id)) return;
  const claimed = own.claim(s.ownOrders, id);
  let proven = 0;
  const status = fillStatus(answer);
  if (status) {
    const fill = inferFill(answer, price, size, side);
    if (status === 'matched' && !fill.confirmed) {
      ctx.store.setState({ ownOrders: claimed });
      return;
    }
    proven = fill.shares;
  }
  const matched = Math.max(own.countedOf(s, id), proven);
  if (matched >= size - SIZE_EPSILON) {
    ctx.store.setState({ ownOrders: claimed });
    return;
  }
  const row: PendingOrderRow = {
    id,
    asset_id: token,
    price,
    original_size: size,
    size_matched: matched,
    side,
    _pendingAt: ctx.now(),
  };
  ctx.store.setState({ ownOrders: own.addPending(claimed, row) });
}

/** Books at once the shares an acknowledgement proves, unless the user channel counted the order first. */
export function applyOptimisticBuy(ctx: BookingContext, answer: OrderAnswer, token: string, price: number, size: number): void {
  const status = fillStatus(answer);
  const id = orderAnswerId(answer);
  const s = ctx.store.getState();
  const { token: prim, opp } = s.params;
  if (!status || !id || !(size > 0) || !(price > 0) || !token || (token !== prim && token !== opp)) return;
  const fill = inferFill(answer, price, size, 'BUY');
  const already = own.countedOf(s, id);
  ctx.logDiag('otimista.compra', {
    id: cutId(id),
    status,
    pedido: size,
    contando: already,
    preco: price,
    confirmado: fill.confirmed,
    aplicaJa: fill.confirmed && fill.shares > 0 && already <= 0,
  });
  if (!fill.confirmed || !(fill.shares > 0) || already > 0) return;
  // Shares of a trade that already failed are not the trader's: the answer proves nothing to book.
  if (own.failedOf(s, id) > 0) return;
  const now = ctx.now();
  const isPrim = token === prim;
  bookFillOnSide(
    ctx.store,
    { which: isPrim ? 'prim' : 'opp', orderId: id, side: 'BUY', qty: fill.shares, price: fill.price, at: now },
    now,
  );
  const after = ctx.store.getState();
  ctx.store.setState({
    ownOrders: own.patch(after.ownOrders, id, {
      counted: fill.shares,
      optimistic: { isPrim, price: fill.price, appliedAt: now },
      mine: true,
    }),
    revision: after.revision + 1,
  });
}
