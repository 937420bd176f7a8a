import * as own from './ownOrders';
import type { CancellingEntry, OptimisticFill, PendingOrderRow, SellReservation } from './records';
import type { LadderWindowStore } from './store';

/** Lets pending promise callbacks run under fake timers. */
export async function flushPromises(rounds = 5): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}

/** What a test seeds of the window's own orders, in the shapes the window shows them. */
export interface OwnOrdersSeed {
  pending?: readonly PendingOrderRow[];
  sellReservations?: readonly SellReservation[];
  cancelling?: readonly CancellingEntry[];
  mine?: readonly string[];
  counted?: Readonly<Record<string, number>>;
  optimistic?: Readonly<Record<string, OptimisticFill>>;
  cancelRetries?: Readonly<Record<string, number>>;
}

/** The seed added to the store's records of its own orders. */
export function seedOwnOrders(store: LadderWindowStore, seed: OwnOrdersSeed): void {
  let orders = store.getState().ownOrders;
  for (const row of seed.pending ?? []) orders = own.addPending(orders, row);
  for (const r of seed.sellReservations ?? []) orders = own.reserve(orders, r);
  for (const c of seed.cancelling ?? []) orders = own.hideCancelling(orders, [c.id], c.at);
  for (const id of seed.mine ?? []) orders = own.claim(orders, id);
  for (const [id, n] of Object.entries(seed.counted ?? {})) orders = own.count(orders, id, n);
  for (const [id, o] of Object.entries(seed.optimistic ?? {})) orders = own.patch(orders, id, { optimistic: o });
  for (const [id, at] of Object.entries(seed.cancelRetries ?? {})) orders = own.patch(orders, id, { cancelRetryAt: at });
  store.setState({ ownOrders: orders });
}

/** Shares booked of an order as the record holds them; undefined when none were ever booked. */
export const countedIn = (s: own.HasOwnOrders, id: string) => own.ownOrder(s, id)?.counted;

/** How many orders have booked shares, and how many are this window's. */
export const countedSize = (s: own.HasOwnOrders) => [...s.ownOrders.values()].filter((o) => o.counted !== undefined).length;
export const claimedSize = (s: own.HasOwnOrders) => [...s.ownOrders.keys()].filter((id) => own.isClaimed(s, id)).length;
