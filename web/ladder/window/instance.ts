/**
 * The window's one ladder store and controller, made on first use. A second
 * call returns the same pair, so React's strict mode and a remount share them.
 */
import { logDiag } from '@app/diag';
import { matchedNetOfFailed } from '@ladder/fills/ledger';
import { wireCancellation } from '@ladder/cancel/wire';
import { wireFills } from '@ladder/fills/wire';
import { createLadderController, type LadderController } from './controller';
import { defaultLadderDeps } from './defaultDeps';
import type { LadderDeps } from './deps';
import type { LadderParams } from './records';
import { createLadderWindowStore } from './store';

let instance: LadderController | null = null;

export function ladderWindow(params: LadderParams, deps?: () => LadderDeps): LadderController {
  if (!instance) {
    const store = createLadderWindowStore({ logDiag, matchedNetOfFailed }, params);
    instance = createLadderController({ store, deps: (deps ?? defaultLadderDeps)() });
    // Windows given their own outside world (tests) keep their own trading handlers.
    if (!deps) wireFills(instance, wireCancellation(instance));
  }
  return instance;
}

/** Forgets the window's pair (tests that mount several pages in one window). */
export function resetLadderWindow(): void {
  instance?.stop();
  instance = null;
}
