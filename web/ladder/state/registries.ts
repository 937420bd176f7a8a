/**
 * The window's registries of orders: what the user channel confirmed, what
 * the ladder shows as open, and how long each resting order has rested. The
 * registry and the tracker are the window's own mutable records; these
 * functions change them in place and return what the caller needs.
 */
import { MIN_REMAINING_SHOWN } from '@ladder/math/constants';
import { remainingShares } from '@ladder/math/numbers';
import type { OpenOrderRow } from '@ladder/math/records';
import { LADDER_TIMERS } from './timers';
import type { CancellingEntry, PendingOrderRow, PushConfirmedRegistry, StaleOrderTracker } from './records';

/** How long a confirmation from the user channel keeps an unlisted order shown. */
export const PUSH_CONFIRMED_MS = LADDER_TIMERS.pushConfirmed;

/** Unmatched shares: the original size (else `size`) less the matched ones; NaN when unreadable. */
export function orderRemaining(order: Pick<OpenOrderRow, 'original_size' | 'size' | 'size_matched'>): number {
  return remainingShares(order.original_size ?? order.size ?? 0, order.size_matched ?? 0);
}

export function emptyPushRegistry(): PushConfirmedRegistry {
  return { porId: new Map() };
}

export function rememberPushConfirmed(registry: PushConfirmedRegistry, order: OpenOrderRow, now: number): void {
  if (!order.id) return;
  registry.porId.set(String(order.id), { ordem: order, confirmadaEm: now });
}

export function forgetPushConfirmed(registry: PushConfirmedRegistry, id: string): void {
  registry.porId.delete(id);
}

export function clearPushConfirmed(registry: PushConfirmedRegistry): void {
  registry.porId.clear();
}

/**
 * Confirmed orders the server list lacks. Drops entries of dead orders,
 * confirmations older than five minutes and unlisted orders with less than
 * the shown minimum left; listed entries stay for when the list drops them.
 */
export function pushOnlyOrders(
  registry: PushConfirmedRegistry,
  listedIds: ReadonlySet<string>,
  deadIds: ReadonlySet<string>,
  now: number,
): OpenOrderRow[] {
  const out: OpenOrderRow[] = [];
  for (const [id, entry] of registry.porId) {
    const listed = listedIds.has(id);
    const expired = now - entry.confirmadaEm > PUSH_CONFIRMED_MS;
    const tooSmall = !listed && !(orderRemaining(entry.ordem) >= MIN_REMAINING_SHOWN);
    if (deadIds.has(id) || expired || tooSmall) {
      registry.porId.delete(id);
      continue;
    }
    if (!listed) out.push(entry.ordem);
  }
  return out;
}

export interface VisibleOrderSources {
  openOrders: readonly OpenOrderRow[];
  pushLive: readonly OpenOrderRow[];
  pending: readonly PendingOrderRow[];
  cancelling: readonly CancellingEntry[];
  dead: ReadonlySet<string>;
}

/** The server list less dead orders, then unlisted confirmed orders, then pending rows; cancelling ids hidden. */
export function mergeVisibleOrders({ openOrders, pushLive, pending, cancelling, dead }: VisibleOrderSources): OpenOrderRow[] {
  const out = openOrders.filter((o) => !dead.has(String(o.id)));
  const present = new Set(out.map((o) => String(o.id)));
  for (const o of [...pushLive, ...pending]) {
    const id = String(o.id);
    if (present.has(id) || dead.has(id)) continue;
    present.add(id);
    out.push(o);
  }
  if (cancelling.length === 0) return out;
  const hidden = new Set(cancelling.map((c) => c.id));
  return out.filter((o) => !hidden.has(String(o.id)));
}

export function emptyStaleTracker(): StaleOrderTracker {
  return { desde: new Map(), avisou: false };
}

export function resetStaleOrders(tracker: StaleOrderTracker): void {
  tracker.desde.clear();
  tracker.avisou = false;
}

/** Every tracked order's age restarts now; an order that keeps resting alerts after another full threshold. */
export function acknowledgeStaleOrders(tracker: StaleOrderTracker, now: number): void {
  for (const id of tracker.desde.keys()) tracker.desde.set(id, now);
  tracker.avisou = false;
}

export interface StaleVerdict {
  velhas: string[];
  /** At least one order is old: the window blinks. */
  piscar: boolean;
  /** First old order of this episode: the alert sounds. */
  tocar: boolean;
}

export function updateStaleOrders(
  tracker: StaleOrderTracker,
  ids: readonly string[],
  now: number,
  thresholdMs: number,
): StaleVerdict {
  const given = new Set(ids);
  for (const id of [...tracker.desde.keys()]) if (!given.has(id)) tracker.desde.delete(id);
  for (const id of given) if (!tracker.desde.has(id)) tracker.desde.set(id, now);
  if (!(thresholdMs > 0)) {
    tracker.avisou = false;
    return { velhas: [], piscar: false, tocar: false };
  }
  const velhas = [...tracker.desde].filter(([, since]) => now - since >= thresholdMs).map(([id]) => id);
  const piscar = velhas.length > 0;
  const tocar = piscar && !tracker.avisou;
  tracker.avisou = piscar;
  return { velhas, piscar, tocar };
}
