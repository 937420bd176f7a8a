import { SIZE_EPSILON } from './constants';
import type { LadderPosition, PositionHold } from './records';

export type HoldDropRule = 'none' | 'any' | 'backed';

type Side = { size: 'size'; avg: 'avgPrice' } | { size: 'oppSize'; avg: 'oppAvg' };
const SIDES: Side[] = [
  { size: 'size', avg: 'avgPrice' },
  { size: 'oppSize', avg: 'oppAvg' },
];

/** The held side wins while the server still shows the size from before the change. */
function keepsSide(rest: number, held: number, before: number): boolean {
  if (held > before + SIZE_EPSILON) return rest <= before + SIZE_EPSILON && rest + SIZE_EPSILON < held;
  if (held < before - SIZE_EPSILON) return rest >= before - SIZE_EPSILON && rest > held + SIZE_EPSILON;
  return false;
}

/**
 * The position to show: the server's reading, except on each side that a
 * local fill moved and the server has not caught up with yet.
 */
export function applyHold(
  rest: LadderPosition | null | undefined,
  hold: PositionHold | null | undefined,
  now: number,
): { pos: LadderPosition | null; hold: PositionHold | null } {
  if (!hold || now >= hold.until) return { pos: rest ?? null, hold: null };
  if (!rest) return { pos: hold.pos, hold };
  const pos = { ...rest };
  let kept = false;
  for (const { size, avg } of SIDES) {
    if (keepsSide(rest[size], hold.pos[size], hold.before[size])) {
      pos[size] = hold.pos[size];
      pos[avg] = hold.pos[avg];
      kept = true;
    }
  }
  return kept ? { pos, hold } : { pos: rest, hold: null };
}

/** Whether an order event ends a hold. Holds the ladder makes are fill holds, which "backed" keeps. */
export function shouldDropHold(rule: HoldDropRule, hold: PositionHold | null | undefined, orderId: string): boolean {
  if (!hold || rule === 'none') return false;
  if (rule === 'any') return true;
  return hold.kind !== 'fill' && hold.orderId === orderId;
}

/** A server reading applied no later than the last local change is stale. */
export function restIsStale(appliedAt: number | null | undefined, restAppliedAt: number | null | undefined): boolean {
  return !!appliedAt && !(restAppliedAt != null && restAppliedAt > appliedAt);
}
