/** Derived values of the window's state as selectors, each recomputed only when its inputs change. */
import { ladderOrderRow } from '@ladder/math/orderRows';
import type { OpenOrderRow } from '@ladder/math/records';
import { hasPosition } from './derived';
import { cancellingEntries, deadIds, pendingRows } from './ownOrders';
import type { CancellingEntry, PendingOrderRow } from './records';
import { mergeVisibleOrders, pushOnlyOrders } from './registries';
import type { LadderWindowState } from './store';

type VisibleInputs = Pick<LadderWindowState, 'serverOrders' | 'push' | 'revision'> & {
  pending: readonly PendingOrderRow[];
  cancelling: readonly CancellingEntry[];
  deadIds: ReadonlySet<string>;
};

const sameInputs = (a: VisibleInputs, b: VisibleInputs) =>
  a.serverOrders === b.serverOrders &&
  a.pending === b.pending &&
  a.cancelling === b.cancelling &&
  a.deadIds === b.deadIds &&
  a.push === b.push &&
  a.revision === b.revision;

const inputsOf = (s: LadderWindowState): VisibleInputs => ({
  serverOrders: s.serverOrders,
  pending: pendingRows(s),
  cancelling: cancellingEntries(s),
  deadIds: deadIds(s),
  push: s.push,
  revision: s.revision,
});

/** One selector set per window store (the memo is per window). */
export function createLadderSelectors(now: () => number) {
  let last: VisibleInputs | null = null;
  let visible: OpenOrderRow[] = [];
  const visibleOrders = (s: VisibleInputs): OpenOrderRow[] => {
    if (last && sameInputs(last, s)) return visible;
    last = s;
    const listed = new Set(s.serverOrders.map((o) => String(o.id)));
    const pushLive = pushOnlyOrders(s.push, listed, s.deadIds, now());
    visible = mergeVisibleOrders({
      openOrders: s.serverOrders,
      pushLive,
      pending: s.pending,
      cancelling: s.cancelling,
      dead: s.deadIds,
    });
    return visible;
  };
  return {
    visibleOrders: (s: LadderWindowState): OpenOrderRow[] => visibleOrders(inputsOf(s)),
    hasPosition: (s: LadderWindowState) => hasPosition(s.position),
  };
}

export type LadderSelectors = ReturnType<typeof createLadderSelectors>;

/** Ids of the visible orders that sit on this window's rows (on the pair, at least 5 shares left). */
export function ladderRowIds(visible: readonly OpenOrderRow[], token: string, opp: string): string[] {
  const ids: string[] = [];
  for (const o of visible) if (token && ladderOrderRow(o, token, opp)) ids.push(String(o.id));
  return ids;
}

/** Ids of the visible rows on one side. */
export function sideRowIds(visible: readonly OpenOrderRow[], token: string, opp: string, lay: boolean): string[] {
  const ids: string[] = [];
  for (const o of visible) {
    const row = token ? ladderOrderRow(o, token, opp) : null;
    if (row && row.isLay === lay) ids.push(row.id);
  }
  return ids;
}
