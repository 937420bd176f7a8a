/**
 * The window's controller for the view's parts, and their reads of its store
 * by slice: a part redraws when its own slice changes, not on every change
 * of the window's state.
 */
import { createContext, useContext, useMemo } from 'react';
import { useStore } from 'zustand';
import { useShallow } from 'zustand/react/shallow';
import { useLadderLayout } from '../layout';
import { pnlFigures, pnlStateOf, type PnlFigures } from '../positions/pnlFigures';
import type { LadderSelectors } from '../state/selectors';
import type { LadderWindowState, LadderWindowStore } from '../state/store';
import type { ViewApi } from '@app/storeViews';
import type { LadderClock } from '../state/timers';

/** What the view's parts read of their window's controller, which composes the window above them. */
export interface WindowReads {
  readonly store: LadderWindowStore;
  /** The store as views subscribe to it (redraws held while a click prepares its order); the store itself without one. */
  readonly view?: ViewApi<LadderWindowState>;
  readonly clock: LadderClock;
  readonly selectors: LadderSelectors;
}

export const LadderControllerContext = createContext<WindowReads | null>(null);

/** The window's controller: the one given (the page that makes it), else the view's. */
export function useLadderController(given?: WindowReads): WindowReads {
  const c = useContext(LadderControllerContext) ?? given;
  if (!c) throw new Error('a ladder view part outside its window');
  return c;
}

/** A slice of the window's state; equal slices (shallowly) draw nothing new. */
export function useWindowSlice<T>(select: (s: LadderWindowState, c: WindowReads) => T, given?: WindowReads): T {
  const c = useLadderController(given);
  return useStore(
    c.view ?? c.store,
    useShallow((s: LadderWindowState) => select(s, c)),
  );
}

/** The realized figure as the layout shows it (with or without the fees paid). */
export function usePnlFigures(given?: WindowReads): PnlFigures {
  const c = useLadderController(given);
  const { showFees } = useLadderLayout().layout;
  const inputs = useWindowSlice(pnlStateOf, c);
  return useMemo(() => pnlFigures({ ...inputs, showFees }, c.clock.now()), [c, inputs, showFees]);
}
