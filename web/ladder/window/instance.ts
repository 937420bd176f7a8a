/**
 * The window's one ladder store and controller, made on first use. A second
 * call returns the same pair, so React's strict mode and a remount share them.
 */
import { logDiag } from '@app/diag';
import { useBookStore } from '@market/bookStore';
import { createPositionsEngine, type PositionsEngine } from '@ladder/positions/engine';
import { matchedNetOfFailed } from '@ladder/fills/ledger';
import { wireCancellation } from '@ladder/cancel/wire';
import { wireFills } from '@ladder/fills/wire';
import { defaultLadderMerge, idleLadderMerge } from '@ladder/merge/defaultMerge';
import type { LadderMerge } from '@ladder/merge/ladderMerge';
import { wireSells } from '@ladder/sell/wire';
import { createLadderController, type LadderController } from './controller';
import { defaultLadderDeps } from './defaultDeps';
import { currentPrice } from '@ladder/state/derived';
import type { LadderDeps } from './deps';
import type { LadderParams } from '@ladder/state/records';
import { createLadderWindowStore } from '@ladder/state/store';
import { LADDER_TIMERS, systemClock } from '@ladder/state/timers';

let instance: LadderController | null = null;
let positionsOfInstance: PositionsEngine | null = null;
let mergeOfInstance: LadderMerge | null = null;

export function ladderWindow(params: LadderParams, deps?: () => LadderDeps): LadderController {
  if (!instance) {
    const store = createLadderWindowStore({ logDiag, matchedNetOfFailed }, params);
    const base = (deps ?? defaultLadderDeps)();
    const clock = systemClock;
    const positions = createPositionsEngine({
      store,
      clock,
      timers: LADDER_TIMERS,
      reads: base.positionReads,
      logDiag: base.logDiag,
      toast: base.toast,
      texts: base.texts,
      showFees: () => base.readLayout().showFees,
      currentPrice: () => currentPrice(useBookStore.getState()) ?? 0,
      writePnlCache: base.writePnlCache,
      afterClickPath: (run) => (instance ? instance.entry.afterClickPath(run) : run()),
    });
    const wired: LadderDeps = {
      ...base,
      trading: {
        ...base.trading,
        fetchOpenOrders: (silent, maxAge) => void positions.fetchOpenOrders(silent, maxAge),
        refreshPositions: () => void positions.refreshPositions(),
        requestOrdersRefresh: positions.requestOrdersRefresh,
      },
    };
    positionsOfInstance = positions;
    const merge = (deps ? idleLadderMerge : defaultLadderMerge)({
      store,
      clock,
      visibleOrders: (s) => instance?.selectors.visibleOrders(s) ?? [],
      readLayout: base.readLayout,
      logDiag: base.logDiag,
      toast: base.toast,
      refreshPositions: () => wired.trading.refreshPositions(),
      signatureType: base.signatureType,
    });
    mergeOfInstance = merge;
    instance = createLadderController({ store, deps: wired, clock, timers: LADDER_TIMERS, attached: [positions, merge] });
    // Windows given their own outside world (tests) keep their own trading handlers.
    if (!deps) {
      const cancel = wireCancellation(instance);
      const fills = wireFills(instance, cancel, positions);
      wireSells(instance, cancel, fills);
    }
  }
  return instance;
}

/** Forgets the window's pair (tests that mount several pages in one window). */
export function resetLadderWindow(): void {
  instance?.stop();
  instance = null;
  positionsOfInstance = null;
  mergeOfInstance = null;
}

/** The window's readings of orders and positions (its first-list signal among them), once the window exists. */
export function ladderPositions(): PositionsEngine | null {
  return positionsOfInstance;
}

/** The window's merges and version-2 approvals, once the window exists. */
export function ladderMerge(): LadderMerge | null {
  return mergeOfInstance;
}
