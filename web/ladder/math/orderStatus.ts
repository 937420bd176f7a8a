import { SIZE_EPSILON } from './constants';
import type { HoldDropRule } from './holds';

export interface OrderStatusInput {
  /** What the exchange reports matched. */
  matched: number;
  /** What the ladder already booked for the order. */
  counted: number;
  side: string;
  isCancel: boolean;
  isPlacement: boolean;
  /** The order's fill was booked before the exchange confirmed it. */
  optimistic: boolean;
}

export interface OrderStatusAction {
  action: 'apply' | 'shrink' | 'ignore';
  qty: number;
  counted: number;
  dropHold: HoldDropRule;
}

/** How the ladder reacts to an order's matched quantity. */
export function orderStatusAction(o: OrderStatusInput): OrderStatusAction {
  const delta = o.matched - o.counted;
  if (delta > SIZE_EPSILON) return { action: 'apply', qty: delta, counted: o.matched, dropHold: 'none' };
  if (delta < -SIZE_EPSILON && o.optimistic && o.side.toUpperCase() === 'BUY' && (o.matched > SIZE_EPSILON || o.isCancel)) {
    return { action: 'shrink', qty: -delta, counted: o.matched, dropHold: 'any' };
  }
  const nothingMatched = !(o.matched > SIZE_EPSILON);
  return {
    action: 'ignore',
    qty: 0,
    counted: o.counted,
    dropHold: o.isCancel || (o.isPlacement && nothingMatched) ? 'backed' : 'none',
  };
}
