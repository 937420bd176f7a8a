import { TREND_MARKS } from './constants';

/** One mark of the trend column: where it sits among the last runs, and its direction. */
export interface TrendMark {
  /** 0 … 9, oldest first. */
  slot: number;
  dir: number;
}

/**
 * Marks of the last trades per row: a run of trades on one row counts once,
 * and only the last ten runs are kept.
 */
export function trendTicks(
  tradeHistory: readonly { price: number; dir: number }[],
  snap: (price: number) => number,
): Map<number, TrendMark[]> {
  const kept: { row: number; dir: number }[] = [];
  for (const trade of tradeHistory) {
    const row = snap(trade.price);
    if (kept.length > 0 && kept[kept.length - 1].row === row) continue;
    kept.push({ row, dir: trade.dir });
  }
  const marks = new Map<number, TrendMark[]>();
  kept.slice(-TREND_MARKS).forEach(({ row, dir }, slot) => {
    const list = marks.get(row) ?? [];
    list.push({ slot, dir });
    marks.set(row, list);
  });
  return marks;
}

/** Horizontal position of a mark's slot in its cell, as a CSS percentage. */
export function trendSlotLeft(slot: number): string {
  return `${(slot + 0.5) * 10}%`;
}
