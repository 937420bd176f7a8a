/** How a click is split between selling the other side's free shares and buying new ones. */
import { cents } from '@ladder/math/numbers';
import { SIZE_EPSILON } from '@ladder/math/constants';

export interface NettingSplit {
  /** Shares of the other side to sell. */
  abater: number;
  /** Shares that would offset but are stuck in resting sells, so they are bought as a new entry. */
  jaHedgeado: number;
  /** Shares to buy. */
  abrir: number;
  /** Shares within the other side's holding but already matched by this side: plainly new. */
  entradaPura: number;
}

const nonNegative = (x: number) => (Number.isFinite(x) && x > 0 ? x : 0);

/**
 * `requested` shares asked, `oppositeHeld` shares of the other side held, of
 * which `oppositeFree` are not promised to a sell, and `sameSideHeld` shares
 * of the side being bought (held or in flight).
 */
export function splitNetting(requested: number, oppositeHeld: number, oppositeFree: number, sameSideHeld: number): NettingSplit {
  const i = nonNegative(requested);
  const a = nonNegative(oppositeHeld);
  const o = Math.min(nonNegative(oppositeFree), a);
  const x = nonNegative(sameSideHeld);
  const unhedged = Math.max(0, a - x);
  const offset = Math.min(i, unhedged);
  const sell = Math.min(offset, o);
  return {
    abater: cents(sell),
    jaHedgeado: cents(offset - sell),
    abrir: cents(i - sell),
    entradaPura: cents(Math.min(i, a) - offset),
  };
}

/** A sale too small to rest on the book while the buy part can go alone: the sale is skipped. */
export function isDustNetting(abater: number, minShares: number, buyPartOk: boolean): boolean {
  return abater >= SIZE_EPSILON && abater < minShares && buyPartOk;
}
