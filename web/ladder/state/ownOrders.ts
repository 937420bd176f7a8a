/**
 * What the window knows about each of the trader's orders, one record per
 * order id: the row it shows before the order list has it, the buy in flight
 * or the sale's reservation, the shares booked of it, the trades that matched
 * or failed it, the price it is corrected to, and the flags of its life. The
 * records are immutable: every change makes a new map, so a selector
 * compares by reference. Nothing else reads or writes the map: callers go
 * through these functions, and a temporary id becomes the exchange's in one
 * place (`rekey`).
 */
import { nextOrderStatus, type OrderLifeEvent, type OrderLifeStatus } from '@ladder/math/orderLife';
import type { CancellingEntry, InFlightBuy, OptimisticFill, PendingOrderRow, PriceCorrection, SellReservation } from './records';

export interface OwnOrder {
  id: string;
  token?: string;
  side?: 'BUY' | 'SELL';
  price?: number;
  size?: number;
  /** Where the order is in its life, as `nextOrderStatus` follows it. */
  status?: OrderLifeStatus;

  /** The row an acknowledged order shows until the order list has it. */
  pending?: PendingOrderRow;
  /** A buy sent and not yet answered. */
  inFlightBuy?: InFlightBuy;
  /** The shares a sale sent and not yet listed keeps from counting as free. */
  reservation?: Omit<SellReservation, 'id'>;
  /** Hidden since then while a cancellation runs or the order finishes. */
  cancellingSince?: number;

  /** Shares of it the window booked into the position. */
  counted?: number;
  /** The shares an acknowledgement proved, booked before any event of it. */
  optimistic?: OptimisticFill;
  /** Shares its trades matched, as the trade events told them. */
  matchedByTrades?: number;
  /** Shares booked per trade id. */
  perTrade?: ReadonlyMap<string, number>;
  /** Shares of its trades that failed, and those trades' ids. */
  failed?: number;
  failedTrades?: ReadonlySet<string>;
  /** The average of the position a sale of it sold from. */
  averageBeforeSale?: number;
  /** Shares booked at the limit price, to be moved to the trade's real price. */
  priceCorrection?: PriceCorrection;

  /** When a failed cancellation of it may be retried from. */
  cancelRetryAt?: number;
  /** When the window last read it back by id. */
  probedAt?: number;

  /** This window placed or claimed it. */
  mine?: boolean;
  cancelledByMe?: boolean;
  /** A buy that opened a new entry though it would have offset. */
  newEntry?: boolean;
  /** Over (cancelled, filled, expired): never shown again. */
  dead?: boolean;
  /** Its unmatched remainder is being watched. */
  remainderWatched?: boolean;

  /** Orders of the pending rows, reservations and cancelling entries, as they were added. */
  order: { pending?: number; reservation?: number; cancelling?: number };
}

export type OwnOrders = ReadonlyMap<string, OwnOrder>;

/** The part of the window's state the record lives in. */
export interface HasOwnOrders {
  ownOrders: OwnOrders;
}

type Change = Partial<Omit<OwnOrder, 'id' | 'order'>>;

let sequence = 0;
const next = () => ++sequence;

export function emptyOwnOrders(): OwnOrders {
  return new Map();
}

// ---- reading -------------------------------------------------------------------

export function ownOrder(s: HasOwnOrders, id: string): OwnOrder | undefined {
  return s.ownOrders.get(id);
}

export function statusOf(s: HasOwnOrders, id: string): OrderLifeStatus | null {
  return s.ownOrders.get(id)?.status ?? null;
}

/** Shares booked of the order; 0 when none. */
export function countedOf(s: HasOwnOrders, id: string): number {
  return s.ownOrders.get(id)?.counted ?? 0;
}

/** Whether any shares of the order were ever booked (even 0 from a seed). */
export function hasCount(s: HasOwnOrders, id: string): boolean {
  return s.ownOrders.get(id)?.counted !== undefined;
}

export function optimisticOf(s: HasOwnOrders, id: string): OptimisticFill | undefined {
  return s.ownOrders.get(id)?.optimistic;
}

export function matchedByTradesOf(s: HasOwnOrders, id: string): number {
  return s.ownOrders.get(id)?.matchedByTrades ?? 0;
}

/** Shares booked from one trade of the order; undefined when that trade booked none. */
export function bookedByTrade(s: HasOwnOrders, id: string, tradeId: string): number | undefined {
  return s.ownOrders.get(id)?.perTrade?.get(tradeId);
}

export function failedOf(s: HasOwnOrders, id: string): number {
  return s.ownOrders.get(id)?.failed ?? 0;
}

export function tradeFailed(s: HasOwnOrders, id: string, tradeId: string): boolean {
  return s.ownOrders.get(id)?.failedTrades?.has(tradeId) ?? false;
}

export function averageBeforeSaleOf(s: HasOwnOrders, id: string): number | undefined {
  return s.ownOrders.get(id)?.averageBeforeSale;
}

export function priceCorrectionOf(s: HasOwnOrders, id: string): PriceCorrection | undefined {
  return s.ownOrders.get(id)?.priceCorrection;
}

export function isDead(s: HasOwnOrders, id: string): boolean {
  return s.ownOrders.get(id)?.dead === true;
}

export function isCancelledByMe(s: HasOwnOrders, id: string): boolean {
  return s.ownOrders.get(id)?.cancelledByMe === true;
}

/** This window placed or claimed the order, or booked shares of it. */
export function isMine(s: HasOwnOrders, id: string): boolean {
  const o = s.ownOrders.get(id);
  return !!o && (o.mine === true || o.counted !== undefined || o.optimistic !== undefined);
}

/** Placed or claimed by this window (booking alone does not make it so). */
export function isClaimed(s: HasOwnOrders, id: string): boolean {
  return s.ownOrders.get(id)?.mine === true;
}

export function isWatchingRemainder(s: HasOwnOrders, id: string): boolean {
  return s.ownOrders.get(id)?.remainderWatched === true;
}

export function cancelRetryAtOf(s: HasOwnOrders, id: string): number | undefined {
  return s.ownOrders.get(id)?.cancelRetryAt;
}

export function inFlightBuyOf(s: HasOwnOrders, id: string): InFlightBuy | undefined {
  return s.ownOrders.get(id)?.inFlightBuy;
}

export function pendingRowOf(s: HasOwnOrders, id: string): PendingOrderRow | undefined {
  return s.ownOrders.get(id)?.pending;
}

export function hasReservation(s: HasOwnOrders, id: string): boolean {
  return s.ownOrders.get(id)?.reservation !== undefined;
}

// Views in the shapes the pure functions take, computed once per map and kept
// when unchanged, so selectors over them recompute only when they change.

function view<T>(compute: (orders: OwnOrders) => T, same: (a: T, b: T) => boolean): (s: HasOwnOrders) => T {
  const memo = new WeakMap<OwnOrders, T>();
  let last: T | undefined;
  return (s) => {
    const hit = memo.get(s.ownOrders);
    if (hit !== undefined) return hit;
    let v = compute(s.ownOrders);
    if (last !== undefined && same(last, v)) v = last;
    last = v;
    memo.set(s.ownOrders, v);
    return v;
  };
}

const sameList = <T>(a: readonly T[], b: readonly T[]) => a.length === b.length && a.every((x, i) => x === b[i]);
const sameSet = (a: ReadonlySet<string>, b: ReadonlySet<string>) => a.size === b.size && [...a].every((x) => b.has(x));
const sameMap = <V>(a: ReadonlyMap<string, V>, b: ReadonlyMap<string, V>) =>
  a.size === b.size && [...a].every(([k, v]) => b.get(k) === v);

function ordered<T>(orders: OwnOrders, key: keyof OwnOrder['order'], pick: (o: OwnOrder) => T | undefined): T[] {
  const found: [number, T][] = [];
  for (const o of orders.values()) {
    const v = pick(o);
    if (v !== undefined) found.push([o.order[key] ?? 0, v]);
  }
  return found.sort((a, b) => a[0] - b[0]).map(([, v]) => v);
}

function idSet(orders: OwnOrders, has: (o: OwnOrder) => boolean): Set<string> {
  const out = new Set<string>();
  for (const o of orders.values()) if (has(o)) out.add(o.id);
  return out;
}

const reservationCache = new WeakMap<OwnOrder, SellReservation>();
function reservationRow(o: OwnOrder): SellReservation | undefined {
  if (!o.reservation) return undefined;
  let r = reservationCache.get(o);
  if (!r) {
    r = { id: o.id, ...o.reservation };
    reservationCache.set(o, r);
  }
  return r;
}

const cancellingCache = new WeakMap<OwnOrder, CancellingEntry>();
function cancellingRow(o: OwnOrder): CancellingEntry | undefined {
  if (o.cancellingSince === undefined) return undefined;
  let c = cancellingCache.get(o);
  if (!c) {
    c = { id: o.id, at: o.cancellingSince };
    cancellingCache.set(o, c);
  }
  return c;
}

/** The acknowledged orders' rows, in the order they were added. */
export const pendingRows = view((orders) => ordered(orders, 'pending', (o) => o.pending), sameList);

/** The sales' reservations, in the order they were sent. */
export const sellReservations = view((orders) => ordered(orders, 'reservation', reservationRow), sameList);

/** The orders hidden while cancelled or finishing, in the order they were hidden. */
export const cancellingEntries = view((orders) => ordered(orders, 'cancelling', cancellingRow), sameList);

export const inFlightBuys = view((orders) => {
  const out = new Map<string, InFlightBuy>();
  for (const o of orders.values()) if (o.inFlightBuy) out.set(o.id, o.inFlightBuy);
  return out as ReadonlyMap<string, InFlightBuy>;
}, sameMap);

export const deadIds = view((orders) => idSet(orders, (o) => o.dead === true) as ReadonlySet<string>, sameSet);

export const newEntryIds = view((orders) => idSet(orders, (o) => o.newEntry === true) as ReadonlySet<string>, sameSet);

/** When each order was last read back by id. */
export const probeTimes = view((orders) => {
  const out = new Map<string, number>();
  for (const o of orders.values()) if (o.probedAt !== undefined) out.set(o.id, o.probedAt);
  return out as ReadonlyMap<string, number>;
}, sameMap);

/** Orders whose failed cancellation may be retried, with when it failed. */
export const cancelRetries = view((orders) => {
  const out = new Map<string, number>();
  for (const o of orders.values()) if (o.cancelRetryAt !== undefined) out.set(o.id, o.cancelRetryAt);
  return out as ReadonlyMap<string, number>;
}, sameMap);

/** The failed trades as a ledger: shares per order and the trade and order pairs recorded. */
export const failedLedger = view(
  (orders) => {
    const porOrdem = new Map<string, number>();
    const vistos = new Set<string>();
    for (const o of orders.values()) {
      if (o.failed !== undefined) porOrdem.set(o.id, o.failed);
      for (const t of o.failedTrades ?? []) vistos.add(`${t}:${o.id}`);
    }
    return { porOrdem, vistos };
  },
  (a, b) => sameMap(a.porOrdem, b.porOrdem) && sameSet(a.vistos, b.vistos),
);

// ---- changing ------------------------------------------------------------------

const blank = (id: string): OwnOrder => ({ id, order: {} });

/** The order's record changed by `change`; the same map when nothing changed. */
function update(orders: OwnOrders, id: string, change: (o: OwnOrder) => OwnOrder): OwnOrders {
  if (!id) return orders;
  const base = orders.get(id) ?? blank(id);
  const after = change(base);
  if (after === base) return orders;
  // A record left with nothing but what the order is holds nothing the window needs.
  const empty = Object.keys(after).every((k) => DESCRIPTIVE.has(k));
  if (empty && !orders.has(id)) return orders;
  const out = new Map(orders);
  if (empty) out.delete(id);
  else out.set(id, after);
  return out;
}

const DESCRIPTIVE = new Set(['id', 'order', 'token', 'side', 'price', 'size', 'status']);

function patchOne(o: OwnOrder, change: Change): OwnOrder {
  const keys = Object.keys(change) as (keyof Change)[];
  if (keys.every((k) => o[k] === change[k])) return o;
  const out: OwnOrder = { ...o, ...change };
  for (const k of keys) if (out[k] === undefined) delete out[k];
  return out;
}

/** Fields set (or, given undefined, cleared) on the order's record. */
export function patch(orders: OwnOrders, id: string, change: Change): OwnOrders {
  return update(orders, id, (o) => patchOne(o, change));
}

/** The same change on several orders. */
export function patchAll(orders: OwnOrders, ids: Iterable<string>, change: Change): OwnOrders {
  let out = orders;
  for (const id of ids) out = patch(out, id, change);
  return out;
}

/** What was learned of the order moves its status on. */
export function transition(orders: OwnOrders, id: string, event: OrderLifeEvent): OwnOrders {
  return update(orders, id, (o) => {
    const status = nextOrderStatus(o.status ?? null, event) ?? undefined;
    return status === o.status ? o : { ...o, status };
  });
}

/**
 * The temporary id of a buy in flight or a sale sent becomes the id the
 * exchange gave: its in-flight buy and reservation move over, joining what
 * the window already learned of that id (an event may come before the
 * answer). Without an id the temporary record stays as it is.
 */
export function rekey(orders: OwnOrders, tempId: string, id: string | null | undefined): OwnOrders {
  const temp = orders.get(tempId);
  if (!temp || !id || id === tempId) return orders;
  const out = new Map(orders);
  out.delete(tempId);
  const cur = orders.get(id) ?? blank(id);
  const { id: _drop, order, ...fields } = temp;
  // What the window learned under the exchange's id wins; the temporary record adds what it lacks.
  out.set(id, { ...fields, ...stripUndefined(cur), order: { ...order, ...cur.order }, id });
  return out;
}

function stripUndefined(o: OwnOrder): Partial<OwnOrder> {
  const out: Partial<OwnOrder> = {};
  for (const [k, v] of Object.entries(o)) if (v !== undefined) (out as Record<string, unknown>)[k] = v;
  return out;
}

/** The order is this window's. */
export function claim(orders: OwnOrders, id: string): OwnOrders {
  return patch(orders, id, { mine: true });
}

/** Shares booked of the order. */
export function count(orders: OwnOrders, id: string, shares: number): OwnOrders {
  return patch(orders, id, { counted: shares });
}

export function markDead(orders: OwnOrders, id: string): OwnOrders {
  return transition(patch(orders, id, { dead: true }), id, { kind: 'over' });
}

/** This window asks for the orders' cancellation. */
export function markCancelledByMe(orders: OwnOrders, ids: Iterable<string>): OwnOrders {
  let out = orders;
  for (const id of ids) out = transition(patch(out, id, { cancelledByMe: true }), id, { kind: 'cancelRequested' });
  return out;
}

export function markNewEntry(orders: OwnOrders, id: string): OwnOrders {
  return patch(orders, id, { newEntry: true });
}

export function watchRemainder(orders: OwnOrders, id: string): OwnOrders {
  return patch(orders, id, { remainderWatched: true });
}

/** A buy sent under a temporary id (at `price` when known); null forgets it. */
export function setInFlightBuy(orders: OwnOrders, id: string, buy: InFlightBuy | null, price?: number): OwnOrders {
  if (!buy) return orders.get(id)?.inFlightBuy ? patch(orders, id, { inFlightBuy: undefined }) : orders;
  const sent = patch(orders, id, { inFlightBuy: buy, token: buy.token, side: 'BUY', size: buy.size, price });
  return transition(sent, id, { kind: 'sent' });
}

/** The order's answer accepted it: the temporary id becomes the exchange's when one was given. */
export function acknowledge(orders: OwnOrders, tempId: string, id: string | null | undefined): OwnOrders {
  const moved = rekey(orders, tempId, id);
  return transition(moved, id && moved.has(id) ? id : tempId, { kind: 'acknowledged' });
}

/** What a reading or the user channel shows of an order the window did not know. */
export interface ShownOrder {
  id: string;
  side?: string;
  asset_id?: string;
  price?: number | string;
  original_size?: number | string;
}

const SAME_PRICE = 1e-9;
const SAME_SIZE = 1e-6;

/**
 * A buy whose answer never came may be the order a reading now lists: the
 * oldest unanswered buy of the same token, price and size becomes that
 * order, so the events of it end the in-flight buy as an answer would have
 * let them. Otherwise the buy would count for its whole lifetime on top of
 * the shares its order already filled.
 */
export function tieUnansweredBuy(orders: OwnOrders, shown: ShownOrder): OwnOrders {
  if (String(shown.side ?? '').toUpperCase() !== 'BUY' || !shown.asset_id) return orders;
  const price = Number(shown.price);
  const size = Number(shown.original_size);
  if (!Number.isFinite(price) || !Number.isFinite(size)) return orders;
  let oldest: OwnOrder | null = null;
  for (const o of orders.values()) {
    const buy = o.inFlightBuy;
    if (!buy || o.status !== 'inFlight' || o.id === shown.id || buy.token !== shown.asset_id) continue;
    if (o.price === undefined || Math.abs(o.price - price) > SAME_PRICE || Math.abs(buy.size - size) > SAME_SIZE) continue;
    if (!oldest || buy.at < oldest.inFlightBuy!.at) oldest = o;
  }
  return oldest ? transition(rekey(orders, oldest.id, shown.id), shown.id, { kind: 'listed' }) : orders;
}

/** The order's answer refused it: what its temporary id held is forgotten. */
export function refuse(orders: OwnOrders, tempId: string): OwnOrders {
  return patch(transition(orders, tempId, { kind: 'refused' }), tempId, { inFlightBuy: undefined, reservation: undefined });
}

/** A sale sent: its reservation, last in order. */
export function reserve(orders: OwnOrders, r: SellReservation): OwnOrders {
  const { id, ...rest } = r;
  const reserved = update(orders, id, (o) => ({
    ...o,
    reservation: rest,
    token: r.token,
    side: 'SELL',
    size: r.size,
    order: { ...o.order, reservation: next() },
  }));
  return transition(reserved, id, { kind: 'sent' });
}

/** The sale's answer came: its reservation, under the exchange's id when one was given, is answered. */
export function answerReservation(orders: OwnOrders, tempId: string, id: string | null | undefined): OwnOrders {
  const moved = acknowledge(orders, tempId, id);
  const key = id && moved.has(id) ? id : tempId;
  return update(moved, key, (o) => (o.reservation ? { ...o, reservation: { ...o.reservation, answered: true } } : o));
}

export function releaseReservation(orders: OwnOrders, id: string): OwnOrders {
  return orders.get(id)?.reservation ? patch(orders, id, { reservation: undefined }) : orders;
}

/** The order's row shown until the list has it, last in order. */
export function addPending(orders: OwnOrders, row: PendingOrderRow): OwnOrders {
  return update(orders, row.id, (o) => ({
    ...o,
    pending: row,
    token: row.asset_id,
    side: row.side,
    price: row.price,
    size: row.original_size,
    order: { ...o.order, pending: next() },
  }));
}

/** The pending row changed in place (same position). */
export function updatePending(orders: OwnOrders, id: string, row: PendingOrderRow): OwnOrders {
  return orders.get(id)?.pending ? patch(orders, id, { pending: row }) : orders;
}

export function dropPending(orders: OwnOrders, ids: Iterable<string>): OwnOrders {
  let out = orders;
  for (const id of ids) if (out.get(id)?.pending) out = patch(out, id, { pending: undefined });
  return out;
}

/** The pending rows kept by `keep`, the others dropped. */
export function keepPending(orders: OwnOrders, keep: (r: PendingOrderRow) => boolean): OwnOrders {
  return dropPending(
    orders,
    pendingRows({ ownOrders: orders })
      .filter((r) => !keep(r))
      .map((r) => r.id),
  );
}

/** The orders hidden from now, last in order, each once. */
export function hideCancelling(orders: OwnOrders, ids: readonly string[], at: number): OwnOrders {
  let out = orders;
  for (const id of ids) out = update(out, id, (o) => ({ ...o, cancellingSince: at, order: { ...o.order, cancelling: next() } }));
  return out;
}

/** The cancellations failed: the orders stay, shown again. */
export function cancelFailed(orders: OwnOrders, ids: readonly string[]): OwnOrders {
  let out = orders;
  for (const id of ids) out = transition(out, id, { kind: 'cancelVerdict', cancelled: false });
  return unhide(out, ids);
}

export function unhide(orders: OwnOrders, ids: Iterable<string>): OwnOrders {
  let out = orders;
  for (const id of ids) if (out.get(id)?.cancellingSince !== undefined) out = patch(out, id, { cancellingSince: undefined });
  return out;
}

/** The cancelling entries kept by `keep`, the others shown again. */
export function keepCancelling(orders: OwnOrders, keep: (c: CancellingEntry) => boolean): OwnOrders {
  return unhide(
    orders,
    cancellingEntries({ ownOrders: orders })
      .filter((c) => !keep(c))
      .map((c) => c.id),
  );
}

/** A failed trade's shares, once per trade; `recorded` false when already held. */
export function recordFailedTrade(
  orders: OwnOrders,
  id: string,
  tradeId: string,
  qty: number,
): { orders: OwnOrders; recorded: boolean } {
  const o = orders.get(id);
  if (o?.failedTrades?.has(tradeId) || !(qty > 0)) return { orders, recorded: false };
  const failedTrades = new Set(o?.failedTrades ?? []).add(tradeId);
  return { orders: patch(orders, id, { failed: (o?.failed ?? 0) + qty, failedTrades }), recorded: true };
}

/** Shares one trade of the order booked; undefined forgets them. */
export function setBookedByTrade(orders: OwnOrders, id: string, tradeId: string, qty: number | undefined): OwnOrders {
  const cur = orders.get(id)?.perTrade;
  if (qty === undefined && !cur?.has(tradeId)) return orders;
  const perTrade = new Map(cur ?? []);
  if (qty === undefined) perTrade.delete(tradeId);
  else perTrade.set(tradeId, qty);
  return patch(orders, id, { perTrade });
}

/** Failed cancellations retried from `at`; the others' retries forgotten when `keep` says so. */
export function keepCancelRetries(orders: OwnOrders, keep: (id: string, at: number) => boolean): OwnOrders {
  let out = orders;
  for (const [id, at] of cancelRetries({ ownOrders: orders }))
    if (!keep(id, at)) out = patch(out, id, { cancelRetryAt: undefined });
  return out;
}
