import { HOLD_MS, SIZE_EPSILON } from './constants';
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

const endOf = (hold: PositionHold, size: 'size' | 'oppSize') => hold.ends?.[size] ?? hold.until;

/** Whether the hold still keeps a side that fills moved away from its size before them. */
function holdsSide(hold: PositionHold | null | undefined, size: 'size' | 'oppSize', now: number): hold is PositionHold {
  return !!hold && now < endOf(hold, size) && Math.abs(hold.pos[size] - hold.before[size]) > SIZE_EPSILON;
}

/**
 * The hold after a fill moved the shown position from `shown` to `next`: each
 * token keeps its own hold, so a fill on one token (or the other way on the
 * same one) never ends the hold of an earlier fill. A side moved now is held
 * for 90 s from its size before the first fill still held on it.
 */
export function holdFill(
  hold: PositionHold | null | undefined,
  shown: LadderPosition,
  next: LadderPosition,
  now: number,
  orderId: string,
): PositionHold {
  const before = { ...next };
  const ends: { size?: number; oppSize?: number } = {};
  for (const { size, avg } of SIDES) {
    const moved = Math.abs(next[size] - shown[size]) > 1e-12 || Math.abs(next[avg] - shown[avg]) > 1e-12;
    if (holdsSide(hold, size, now)) {
      before[size] = hold.before[size];
      before[avg] = hold.before[avg];
      ends[size] = moved ? now + HOLD_MS : endOf(hold, size);
    } else if (moved) {
      before[size] = shown[size];
      before[avg] = shown[avg];
      ends[size] = now + HOLD_MS;
    }
  }
  const until = Math.max(now + HOLD_MS, ends.size ?? 0, ends.oppSize ?? 0);
  const split = (ends.size ?? until) !== until || (ends.oppSize ?? until) !== until;
  return { pos: next, before, until, orderId, kind: 'fill', ...(split ? { ends } : {}) };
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
    if (now < endOf(hold, size) && keepsSide(rest[size], hold.pos[size], hold.before[size])) {
      pos[size] = hold.pos[size];
      pos[avg] = hold.pos[avg];
      kept = true;
    }
  }
  return kept ? { pos, hold } : { pos: rest, hold: null };
}

/** The sides a reading leaves as the hold keeps them; the others it sets. */
export function heldSides(
  rest: LadderPosition | null | undefined,
  hold: PositionHold | null | undefined,
  now: number,
): { prim: boolean; opp: boolean } {
  if (!hold || now >= hold.until) return { prim: false, opp: false };
  if (!rest) return { prim: true, opp: true };
  const keeps = (size: 'size' | 'oppSize') => now < endOf(hold, size) && keepsSide(rest[size], hold.pos[size], hold.before[size]);
  return { prim: keeps('size'), opp: keeps('oppSize') };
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
