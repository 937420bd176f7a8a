/** Puts the window's cancellation behind its trading seams and starts the background read-backs. */
import { cancelRequest, startOrderReads } from '@account/orderRequests';
import { useBookStore } from '@market/bookStore';
import { buildPriceGrid } from '@ladder/math/priceGrid';
import { centralCancel, orderById, relayRequest } from '@ladder/rest';
import type { LadderController } from '@ladder/window/controller';
import { createCancellation, type Cancellation } from './cancellation';

/** With a key and credentials the exchange itself, else the vendor's server. */
export async function cancelOne(id: string, sent?: () => void): Promise<unknown> {
  // The reads that build the cancellation also tell which path is armed: one wait for the bridge.
  const reads = startOrderReads();
  const { key, creds } = await reads.armed;
  const answer = key && creds ? relayRequest(await cancelRequest(id, reads)) : centralCancel(id);
  sent?.();
  return answer;
}

export function wireCancellation(c: LadderController): Cancellation {
  const { store, deps, clock, selectors } = c;
  const trading = deps.trading;
  const cancel = createCancellation({
    store,
    clock,
    logDiag: deps.logDiag,
    toast: deps.toast,
    texts: deps.texts,
    cancelOne,
    holdViews: c.holdViews,
    orderById,
    conferirBook: () => useBookStore.getState().conferirBook(),
    fetchOpenOrders: (silent) => trading.fetchOpenOrders(silent),
    requestOrdersRefresh: () => trading.requestOrdersRefresh(),
    refreshPositions: () => trading.refreshPositions(),
    visibleOrders: () => selectors.visibleOrders(store.getState()),
    rowOf: (price) => buildPriceGrid(useBookStore.getState().tickSize || 0.01, deps.readLayout().groupTicks).snap(price),
  });
  trading.cancelOrdersAt = (price, side) => void cancel.cancelOrdersAt(price, side);
  trading.cancelOrder = (id) => void cancel.cancelOrder(id);
  trading.cancelIds = (ids) => void cancel.cancelIds(ids);

  let last: unknown = null;
  store.subscribe((s) => {
    const visible = selectors.visibleOrders(s);
    if (visible === last) return;
    last = visible;
    const listed = new Set(s.serverOrders.map((o) => String(o.id)));
    const pushOnly = visible.filter((o) => s.push.porId.has(String(o.id)) && !listed.has(String(o.id)));
    if (pushOnly.length > 0) cancel.probePushOnly(pushOnly);
  });
  return cancel;
}
