/**
 * The window's controller for the view's parts, and their reads of its store
 * by slice: a part redraws when its own slice changes, not on every change
 * of the window's state.
 */
import { createContext, useContext, useMemo } from 'react';
import { useStore } from 'zustand';
import { useShallow } from 'zustand/react/shallow';
import { useLadderLayout } from '../layout';
import { pnlFigures, type PnlFigures } from '../positions/pnlFigures';
import type { LadderController } from '../window/controller';
import type { LadderWindowState } from '../window/store';

export const LadderControllerContext = createContext<LadderController | null>(null);

/** The window's controller: the one given (the page that makes it), else the view's. */
export function useLadderController(given?: LadderController): LadderController {
  const c = useContext(LadderControllerContext) ?? given;
  if (!c) throw new Error('a ladder view part outside its window');
  return c;
}

/** A slice of the window's state; equal slices (shallowly) draw nothing new. */
export function useWindowSlice<T>(select: (s: LadderWindowState, c: LadderController) => T, given?: LadderController): T {
  const c = useLadderController(given);
  return useStore(
    c.store,
    useShallow((s: LadderWindowState) => select(s, c)),
  );
}

/** The realized figure as the layout shows it (with or without the fees paid). */
export function usePnlFigures(given?: LadderController): PnlFigures {
  const c = useLadderController(given);
  const { showFees } = useLadderLayout().layout;
  const inputs = useWindowSlice(
    (s) => ({
      realized: s.realized,
      approx: s.approx,
      pnlKnown: s.pnlKnown,
      fills: s.fills,
      fillsSeen: s.fillsSeen,
      serverTakerFills: s.serverTakerFills,
      feeCoverage: s.feeCoverage,
      feeDescriptor: s.feeDescriptor,
    }),
    c,
  );
  return useMemo(() => pnlFigures({ ...inputs, showFees }, c.clock.now()), [c, inputs, showFees]);
}
