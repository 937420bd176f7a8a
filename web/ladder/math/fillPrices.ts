import { DUPLICATE_FILL, MAKER_SUM_TOL } from './constants';
import { toNumber, within, type Decimal } from './numbers';
import type { Fill } from './records';

/** The list already holds this fill, seen through another road. */
export function isDuplicateFill(fill: Fill, list: readonly Fill[]): boolean {
  const side = fill.side.toUpperCase();
  return list.some(
    (f) =>
      f.asset === fill.asset &&
      f.side.toUpperCase() === side &&
      within(f.size, fill.size, DUPLICATE_FILL.size) &&
      within(f.price, fill.price, DUPLICATE_FILL.price) &&
      within(f.time, fill.time, DUPLICATE_FILL.seconds),
  );
}

export interface MakerOrder {
  asset_id?: string;
  token_id?: string;
  matched_amount?: Decimal;
  price?: Decimal;
}

export interface TradeWithMakers {
  asset_id?: string;
  token_id?: string;
  size?: Decimal;
  maker_orders?: readonly MakerOrder[];
}

/**
 * The price a trade really filled at, from the maker orders it matched; a
 * maker on the other token counts at 1 − its price. None unless the makers
 * account for the trade's whole size.
 */
export function effectiveFillPrice(trade: TradeWithMakers): number | null {
  const token = trade.asset_id ?? trade.token_id;
  let amount = 0;
  let cost = 0;
  for (const maker of trade.maker_orders ?? []) {
    const a = toNumber(maker.matched_amount);
    const p = toNumber(maker.price);
    if (!(a > 0) || !(p > 0 && p < 1)) continue;
    const makerToken = maker.asset_id ?? maker.token_id;
    amount += a;
    cost += a * (makerToken !== undefined && makerToken !== token ? 1 - p : p);
  }
  const size = toNumber(trade.size);
  if (!(size > 0) || !within(amount, size, MAKER_SUM_TOL * size)) return null;
  return cost / amount;
}
