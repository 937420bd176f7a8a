/** The rows of clicks still being prepared, shown in the orders column until each click's chain ends. */
import type { GhostClick } from '@ladder/state/records';
import { clicksByPrice, type RowClicks } from '@ladder/state/derived';
import { LADDER_TIMERS } from '@ladder/state/timers';

let counter = 0;

export function newGhostClick(row: number, side: 'back' | 'lay', now: number): GhostClick {
  counter += 1;
  return { id: counter, linha: row, lado: side, cotas: null, em: now };
}

export function setGhostSize(ghosts: readonly GhostClick[], id: number, size: number): GhostClick[] {
  return ghosts.map((g) => (g.id === id ? { ...g, cotas: size } : g));
}

export function removeGhostClick(ghosts: readonly GhostClick[], id: number): GhostClick[] {
  return ghosts.filter((g) => g.id !== id);
}

/** Drops ghost clicks older than their lifetime: a chain that never ended leaves no row behind. */
export function pruneGhostClicks(
  ghosts: readonly GhostClick[],
  now: number,
  maxAge: number = LADDER_TIMERS.ghostClick,
): GhostClick[] {
  return ghosts.filter((g) => now - g.em <= maxAge);
}

export function ghostClicksByPrice(ghosts: readonly GhostClick[], snap: (price: number) => number): Map<number, RowClicks> {
  return clicksByPrice(ghosts, snap);
}
