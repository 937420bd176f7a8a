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
import { createLadderController, type LadderController } from './controller';
import { defaultLadderDeps } from './defaultDeps';
import { currentPrice } from './derived';
import type { LadderDeps } from './deps';
import type { LadderParams } from './records';
import { createLadderWindowStore } from './store';
import { LADDER_TIMERS, systemClock } from './timers';

let instance: LadderController | null = null;
let positionsOfInstance: PositionsEngine | null = null;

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
    instance = createLadderController({ store, deps: wired, clock, timers: LADDER_TIMERS, attached: [positions] });
    // Windows given their own outside world (tests) keep their own trading handlers.
    if (!deps) {
      wireFills(instance, wireCancellation(instance), positions);
    }
  }
  return instance;
}

/** Forgets the window's pair (tests that mount several pages in one window). */
export function resetLadderWindow(): void {
  instance?.stop();
  instance = null;
  positionsOfInstance = null;
}

/** The window's readings of orders and positions (its first-list signal among them), once the window exists. */
export function ladderPositions(): PositionsEngine | null {
  return positionsOfInstance;
}
