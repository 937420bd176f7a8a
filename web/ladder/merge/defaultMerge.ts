/** The window's merge part on the program's own outside world. */
import { currentTexts } from '@app/texts';
import { negRiskOf, versionOf } from '@account/signingContext';
import type { LadderClock } from '@ladder/state/timers';
import { createLadderMerge, type LadderMerge, type LadderMergeDeps } from './ladderMerge';
import { defaultRelayerDeps, enableV2Markets, mergePairs, v2ApprovalStatus, type RelayerDeps } from './relayer';

export type WindowMergeDeps = Omit<
  LadderMergeDeps,
  'texts' | 'versionOf' | 'negRiskOf' | 'mergePairs' | 'v2ApprovalStatus' | 'enableV2Markets'
>;

/** Polls of the relay wait on the window's clock. */
export function relayerDepsOn(clock: LadderClock): RelayerDeps {
  return { ...defaultRelayerDeps, sleep: (ms) => new Promise((r) => clock.set(r, ms)) };
}

export function defaultLadderMerge(d: WindowMergeDeps): LadderMerge {
  const relayer = relayerDepsOn(d.clock);
  return createLadderMerge({
    ...d,
    texts: () => currentTexts().ladder,
    versionOf,
    negRiskOf,
    mergePairs: (req) => mergePairs(req, relayer),
    v2ApprovalStatus: () => v2ApprovalStatus(relayer),
    enableV2Markets: (aoMudarEstado) => enableV2Markets(aoMudarEstado, relayer),
  });
}

/** A merge part that finds no deposit wallet and no version-2 market (windows given their own outside world). */
export function idleLadderMerge(d: WindowMergeDeps): LadderMerge {
  return createLadderMerge({
    ...d,
    signatureType: async () => null,
    texts: () => currentTexts().ladder,
    versionOf: async () => null,
    negRiskOf: async () => false,
    mergePairs: async () => ({ ok: false, motivo: 'carteira-nao-suportada' }),
    v2ApprovalStatus: async () => null,
    enableV2Markets: async () => 'carteira-nao-suportada',
  });
}
