import { round6 } from './numbers';

/** Odds of a price: 1 / its ladder price, 0 when that is not positive. */
export function oddOf(price: number, isOpp: boolean): number {
  const ladderPrice = isOpp ? 1 - price : price;
  return ladderPrice > 0 ? 1 / ladderPrice : 0;
}

/** A SELL of this token or a BUY of the opposite token lays. */
export function isLayOrder(side: string | undefined, isOpp: boolean): boolean {
  return ((side ?? '').toUpperCase() === 'SELL') !== isOpp;
}

/**
 * Price of the opposite token for a lay at ladder price p: 1 − p on the
 * market's tick grid, to six decimals. A tick that is not positive means 0.01.
 */
export function layPrice(ladderPrice: number, tick: number): number {
  const t = tick > 0 ? tick : 0.01;
  return round6(Math.round((1 - ladderPrice) / t) * t);
}
