import { ROWS_BEFORE_GROUPING } from './constants';

/** The rows of a ladder and the mapping of prices onto them. */
export interface PriceGrid {
  /** Row prices, ascending. */
  prices: number[];
  /** Ticks the row at this price spans. */
  span(price: number): number;
  /** The row that holds this price. */
  snap(price: number): number;
  /** The price falls inside the row. */
  covers(rowPrice: number, price: number): boolean;
  /** Sum of a price-keyed map over the ticks of the row. */
  sum(map: ReadonlyMap<number, number>, rowPrice: number): number;
  /** Trade direction shown on the row. */
  dirOf(dirMap: ReadonlyMap<number, number>, sizeMap: ReadonlyMap<number, number>, rowPrice: number): number;
  /** Decimals a price on that row is shown with. */
  decimals(price: number): number;
}

/**
 * Builds the grid of a market's tick. Fine ticks are grouped to about a
 * hundred rows, keeping one row per tick at both ends of the range.
 *
 * Every row price is k / n, never k × tick: the division gives exactly the
 * number a decimal price text parses to, which is how the book keys its
 * levels (3 × 0.1 would be 0.30000000000000004).
 */
export function buildPriceGrid(tick: number, groupTicks: boolean): PriceGrid {
  const n = Math.max(1, Math.round(1 / (tick > 0 ? tick : 0.01)));
  const r = groupTicks ? Math.max(1, Math.round(n / ROWS_BEFORE_GROUPING)) : 1;
  const lowEnd = Math.min(r - 1, n - 1);
  const highStart = Math.min((ROWS_BEFORE_GROUPING - 1) * r, n - 1);

  const ks: number[] = [];
  for (let k = 1; k <= lowEnd; k++) ks.push(k);
  for (let k = r; k < highStart; k += r) if (k > lowEnd) ks.push(k);
  for (let k = Math.max(highStart, lowEnd + 1, 1); k <= n - 1; k++) ks.push(k);

  const indexOf = (price: number) => Math.round(price * n);
  const inFineBand = (k: number) => k <= lowEnd || k >= highStart;
  const spanAt = (k: number) => (inFineBand(k) ? 1 : r);

  return {
    prices: ks.map((k) => k / n),
    span: (price) => spanAt(indexOf(price)),
    snap(price) {
      const k = Math.min(Math.max(indexOf(price), 1), n - 1);
      return inFineBand(k) ? k / n : (Math.floor(k / r) * r) / n;
    },
    covers(rowPrice, price) {
      const row = indexOf(rowPrice);
      const k = indexOf(price);
      return k >= row && k < row + spanAt(row);
    },
    sum(map, rowPrice) {
      const row = indexOf(rowPrice);
      let total = 0;
      for (let k = row; k < row + spanAt(row); k++) total += map.get(k / n) ?? 0;
      return total;
    },
    dirOf(dirMap, sizeMap, rowPrice) {
      const row = indexOf(rowPrice);
      const span = spanAt(row);
      if (span === 1) return dirMap.get(row / n) ?? 0;
      let best = 0;
      let bestSize = -Infinity;
      for (let k = row; k < row + span; k++) {
        const dir = dirMap.get(k / n) ?? 0;
        if (dir === 0) continue;
        const size = sizeMap.get(k / n) ?? 0;
        if (size > bestSize) {
          best = dir;
          bestSize = size;
        }
      }
      return best;
    },
    decimals: (price) => (n > 100 && spanAt(indexOf(price)) === 1 ? 3 : 2),
  };
}
