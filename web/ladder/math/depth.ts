import { DEPTH_FULL_MONEY, DEPTH_FULL_SHARES } from './constants';

export interface DepthBars {
  backVal: number;
  layVal: number;
  /** Percent of a full bar, 0 … 100. */
  backDepth: number;
  layDepth: number;
}

/**
 * Depth shown on one row. The back column shows bids and the lay column
 * asks; a side's depth at or beyond the other side's best price is dropped
 * unless the book is crossed (then both are real and shown).
 */
export function depthBars(
  price: number,
  bidSize: number,
  askSize: number,
  bestBid: number,
  bestAsk: number,
  moneyMode: boolean,
  swap: boolean,
): DepthBars {
  let backSize = bidSize;
  let laySize = askSize;
  const crossed = bestBid > 0 && bestAsk > 0 && bestAsk <= bestBid;
  if (!crossed) {
    if (bestAsk > 0 && price >= bestAsk) backSize = 0;
    if (bestBid > 0 && price <= bestBid) laySize = 0;
  }
  if (swap) [backSize, laySize] = [laySize, backSize];
  const backVal = moneyMode ? backSize * price : backSize;
  const layVal = moneyMode ? laySize * price : laySize;
  const full = moneyMode ? DEPTH_FULL_MONEY : DEPTH_FULL_SHARES;
  return {
    backVal,
    layVal,
    backDepth: Math.min(100, (backVal / full) * 100),
    layDepth: Math.min(100, (layVal / full) * 100),
  };
}
