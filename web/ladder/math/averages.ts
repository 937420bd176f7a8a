import { EQUAL_SIZE_TOL } from './constants';
import { within } from './numbers';
import type { LadderPosition } from './records';

/**
 * The server's position with averages it lacks or got wrong taken from the
 * local booking. A flag off means the local average of that side is not
 * trusted over a positive server average.
 */
export function repairAverages(
  rest: LadderPosition,
  local: LadderPosition | null | undefined,
  currentPrice: number,
  flags: { prim?: boolean; opp?: boolean } = {},
): LadderPosition {
  const p = currentPrice > 0 && currentPrice < 1 ? currentPrice : 0;
  const out = { ...rest };
  const sides = [
    { size: 'size', avg: 'avgPrice', trust: flags.prim ?? true, fallback: p },
    { size: 'oppSize', avg: 'oppAvg', trust: flags.opp ?? true, fallback: p > 0 ? 1 - p : 0 },
  ] as const;
  for (const { size, avg, trust, fallback } of sides) {
    if (!(rest[size] > 0)) continue;
    const localSize = local?.[size] ?? 0;
    const localAvg = local?.[avg] ?? 0;
    if (trust && localAvg > 0 && within(localSize, rest[size], EQUAL_SIZE_TOL)) {
      out[avg] = localAvg;
    } else if (!(rest[avg] > 0)) {
      if (localAvg > 0) out[avg] = localAvg;
      else if (fallback > 0) out[avg] = fallback;
      else {
        out[size] = localSize;
        out[avg] = localAvg;
      }
    }
  }
  return out;
}

/** A side of a position after a fill. */
export interface AppliedFill {
  size: number;
  avg: number;
  /** Shares that left the side (a sale of more than it holds takes only what it holds). */
  removed: number;
  /** The realized result the fill adds. */
  realized: number;
}

/** A purchase of `qty` at `price`: the shares join the side at the size-weighted average. */
export function applyBuyFill(size: number, avg: number, qty: number, price: number): AppliedFill {
  const total = size + qty;
  return { size: total, avg: total > 0 ? (size * avg + qty * price) / total : 0, removed: 0, realized: 0 };
}

/** A sale of `qty` at `price`: what the side holds of it leaves at the side's average, realizing the difference. */
export function applySellFill(size: number, avg: number, qty: number, price: number): AppliedFill {
  const removed = Math.min(qty, size);
  const left = Math.max(0, size - qty);
  return { size: left, avg: left > 0 ? avg : 0, removed, realized: (price - avg) * removed };
}

export interface UndoneFill {
  size: number;
  avg: number;
  realizadoADesfazer: number;
}

/** Takes back a sale booked at `price`: the shares return at the average they left with. */
export function undoSellFill(size: number, avg: number, qty: number, price: number, avgBefore: number): UndoneFill {
  const back = avgBefore > 0 ? avgBefore : avg;
  const total = size + qty;
  return {
    size: total,
    avg: total > 0 ? (size * avg + qty * back) / total : 0,
    realizadoADesfazer: (price - back) * qty,
  };
}

/** Takes back a purchase booked at `price`. */
export function undoBuyFill(size: number, avg: number, qty: number, price: number): UndoneFill {
  const removed = Math.min(qty, size);
  const left = size - removed;
  return {
    size: left,
    avg: left > 0 ? Math.max(0, (size * avg - removed * price) / left) : 0,
    realizadoADesfazer: 0,
  };
}

/** Cost difference of a fill booked at its limit that really happened at another price. */
export function priceCorrection(qty: number, limitPrice: number, realPrice: number): number {
  if (!(qty > 0) || !Number.isFinite(limitPrice) || !Number.isFinite(realPrice)) return 0;
  return qty * (realPrice - limitPrice);
}

/** An average after adding a cost difference to the shares held. */
export function correctedAverage(size: number, avg: number, adjustment: number): number {
  return size > 0 ? Math.max(0, (size * avg + adjustment) / size) : avg;
}
