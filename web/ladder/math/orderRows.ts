import { MIN_REMAINING_SHOWN, SELF_CROSS_TOL } from './constants';
import { remainingShares, toNumber } from './numbers';
import type { LadderOrderRow, LadderPosition, OpenOrderRow } from './records';
import { isLayOrder, oddOf } from './sides';

/**
 * The ladder row of an open order, or null when it is on neither token of
 * the pair, has no readable price, or has fewer than 5 shares left.
 */
export function ladderOrderRow(order: OpenOrderRow, token: string, opp?: string | null): LadderOrderRow | null {
  const orderToken = order.asset_id ?? order.token_id;
  const isOpp = !!opp && orderToken === opp;
  if (!isOpp && orderToken !== token) return null;
  const price = toNumber(order.price);
  if (!Number.isFinite(price)) return null;
  const remaining = remainingShares(order.original_size ?? order.size ?? 0, order.size_matched ?? 0);
  if (!(remaining >= MIN_REMAINING_SHOWN)) return null;
  const ladderPrice = isOpp ? 1 - price : price;
  return {
    id: order.id,
    isOpp,
    isLay: isLayOrder(order.side, isOpp),
    price,
    ladderPrice,
    odd: ladderPrice > 0 ? 1 / ladderPrice : 0,
    remaining,
    value: remaining * price,
  };
}

export interface UnmatchedEntry {
  id: string;
  isLay: boolean;
  odd: number;
  remaining: number;
  value: number;
  /** The order opened a new position instead of closing one. */
  entradaNova: boolean;
}

export interface MatchedEntry {
  isLay: boolean;
  odd: number;
  size: number;
  value: number;
}

/** The two lists of the orders panel: resting orders, and what is held. */
export function ladderOrderLists(
  orders: readonly OpenOrderRow[],
  position: LadderPosition | null | undefined,
  token: string,
  opp: string | null | undefined,
  newEntryIds: ReadonlySet<string>,
): { unmatched: UnmatchedEntry[]; matched: MatchedEntry[] } {
  const unmatched: UnmatchedEntry[] = [];
  for (const order of orders) {
    const row = ladderOrderRow(order, token, opp);
    if (!row) continue;
    unmatched.push({
      id: row.id,
      isLay: row.isLay,
      odd: row.odd,
      remaining: row.remaining,
      value: row.value,
      entradaNova: newEntryIds.has(row.id),
    });
  }
  const matched: MatchedEntry[] = [];
  const entry = (isLay: boolean, avg: number, size: number): MatchedEntry => ({
    isLay,
    odd: oddOf(avg, isLay),
    size,
    value: size * avg,
  });
  if (position && position.size > 0) matched.push(entry(false, position.avgPrice, position.size));
  if (position && position.oppSize > 0) matched.push(entry(true, position.oppAvg, position.oppSize));
  return { unmatched, matched };
}

/**
 * The first resting order of the other kind that a new order at this ladder
 * price would trade against: a lay reaches backs at or above its price, a
 * back reaches lays at or below it.
 */
export function findSelfCross(
  newOrder: { isLay: boolean; ladderPrice: number },
  rows: readonly LadderOrderRow[],
): LadderOrderRow | null {
  for (const row of rows) {
    if (!Number.isFinite(row.ladderPrice) || row.isLay === newOrder.isLay) continue;
    const reaches = newOrder.isLay
      ? row.ladderPrice >= newOrder.ladderPrice - SELF_CROSS_TOL
      : row.ladderPrice <= newOrder.ladderPrice + SELF_CROSS_TOL;
    if (reaches) return row;
  }
  return null;
}
