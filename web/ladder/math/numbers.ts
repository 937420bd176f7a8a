import { toNumber } from '@app/guards';
import { WITHIN_SLACK } from './constants';

/** A decimal amount as the exchange writes it: a number or its decimal text. */
export type Decimal = number | string;

export { toNumber };

/** Floors a positive finite amount to whole cents; 0 for anything else. */
export function cents(x: number): number {
  if (!Number.isFinite(x) || x <= 0) return 0;
  return Math.floor(100 * x + 1e-9) / 100;
}

/** Ceils a positive finite amount to whole cents; 0 for anything else. */
export function centsUp(x: number): number {
  if (!Number.isFinite(x) || x <= 0) return 0;
  return Math.ceil(100 * x - 1e-9) / 100;
}

/** |a − b| within tol, inclusive, with a slack against decimal noise. */
export function within(a: number, b: number, tol: number): boolean {
  return Math.abs(a - b) <= tol + WITHIN_SLACK;
}

/** Rounds to six decimals, the precision prices are sent and keyed with. */
export function round6(x: number): number {
  return Math.round(x * 1e6) / 1e6;
}

/**
 * Unmatched shares of an order, computed in whole hundredths so that
 * "8.04" − "3.04" is exactly 5 and not 4.999999999999999. NaN when either
 * amount is unreadable.
 */
export function remainingShares(original: Decimal, matched: Decimal): number {
  const o = toNumber(original);
  const m = toNumber(matched);
  if (!Number.isFinite(o) || !Number.isFinite(m)) return NaN;
  return (Math.round(o * 100) - Math.round(m * 100)) / 100;
}
