/**
 * The live numbers of the column header and the values handed to the
 * selection header: pure functions of the book and the page's readings.
 */
import { takerFee } from '../math/fees';
import type { PriceGrid } from '../math/priceGrid';
import { applyProjection, outcomePnl, projectOrder, type LadderSide, type Outcome } from '../math/projection';
import type { FeeDescriptor, LadderPosition } from '../math/records';

/** Levels of each side that the money weight looks at. */
export const WEIGHT_LEVELS = 5;

/** The last traded odd and its decimals, or null when there is no price strictly inside (0, 1). */
export function lastOddText(lastTradePrice: number | null, pgrid: PriceGrid): string | null {
  const t = lastTradePrice;
  if (t == null || !(t > 0 && t < 1)) return null;
  return (1 / t).toFixed(pgrid.decimals(t));
}

/** Traded volume of the whole ladder: shares, or money. */
export function totalVolume(volumeByPrice: ReadonlyMap<number, number>, money: boolean): number {
  let total = 0;
  for (const [price, size] of volumeByPrice) if (size > 0) total += money ? size * price : size;
  return total;
}

/** Share of the money on each side over the first levels; null when both are empty. */
export function moneyWeight(
  bids: ReadonlyMap<number, number>,
  asks: ReadonlyMap<number, number>,
  bestBid: number,
  bestAsk: number,
  money: boolean,
  swap: boolean,
): { back: number; lay: number } | null {
  const crossed = bestBid > 0 && bestAsk > 0 && bestAsk <= bestBid;
  const value = (price: number, size: number) => (money ? size * price : size);
  const bidLevels = [...bids].filter(([p, s]) => s > 0 && (crossed || !(bestAsk > 0) || p < bestAsk)).sort((a, b) => b[0] - a[0]);
  const askLevels = [...asks].filter(([p, s]) => s > 0 && (crossed || !(bestBid > 0) || p > bestBid)).sort((a, b) => a[0] - b[0]);
  const sum = (levels: [number, number][]) => levels.slice(0, WEIGHT_LEVELS).reduce((t, [p, s]) => t + value(p, s), 0);
  let back = sum(bidLevels);
  let lay = sum(askLevels);
  if (swap) [back, lay] = [lay, back];
  const total = back + lay;
  if (!(total > 0)) return null;
  const backPct = Math.round((back / total) * 100);
  return { back: backPct, lay: 100 - backPct };
}

/** A function of one argument set that recomputes only when an argument changes identity. */
export function lastValueCache<A extends readonly unknown[], R>(fn: (...args: A) => R): (...args: A) => R {
  let last: { args: A; value: R } | null = null;
  return (...args: A) => {
    if (last && last.args.length === args.length && last.args.every((a, i) => Object.is(a, args[i]))) return last.value;
    const value = fn(...args);
    last = { args, value };
    return value;
  };
}

export interface SelectionInputs {
  selectionLabel: string | null | undefined;
  marketTitle: string | null | undefined;
  fallbackName: string;
  realizedPnl: number;
  pnlConhecido: boolean;
  position: LadderPosition | null | undefined;
  hoveredCell: { side: LadderSide; price: number } | null | undefined;
  selectedSize: number;
  stakeMode: boolean;
  layMode: 'stake' | 'liability';
  showFees: boolean;
  feeSchedule: FeeDescriptor | null | undefined;
}

export interface SelectionValues {
  name: string;
  resultNow: number;
  resultOther: number | null;
  floor: number | null;
  projection: (Outcome & { fee: number }) | null;
  held: boolean;
}

/** What the selection header shows: the name, the two results, the guaranteed floor, the hovered projection. */
export function selectionValues(i: SelectionInputs): SelectionValues {
  const held = (i.position?.size ?? 0) > 0 || (i.position?.oppSize ?? 0) > 0;
  const o = outcomePnl(i.realizedPnl, i.position);
  let projection: SelectionValues['projection'] = null;
  const h = i.hoveredCell;
  if (i.pnlConhecido && h && h.price > 0 && h.price < 1) {
    const order = projectOrder(h.side, h.price, i.selectedSize, i.stakeMode, i.layMode);
    const fee = i.showFees ? takerFee(h.side, h.price, order.shares, i.feeSchedule).fee : 0;
    const after = applyProjection({ ifThisWins: o.ifThisWins, ifThisLoses: o.ifThisLoses }, h.side, order, fee);
    projection = { ...after, fee };
  }
  return {
    name: i.selectionLabel || i.marketTitle || i.fallbackName,
    resultNow: held ? o.ifThisWins : i.realizedPnl,
    resultOther: held ? o.ifThisLoses : null,
    floor: i.pnlConhecido && held && o.locked ? o.edge : null,
    projection,
    held,
  };
}
