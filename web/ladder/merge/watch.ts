/**
 * The automatic merge's watch: a growth of the free pairs opens a window of
 * 90 s; inside it, three readings in a row of the same count above one pair
 * start a merge. Pure functions of the watch record and the time.
 */
import type { MergeVerdict } from './records';

export interface AutoMergeWatch {
  /** End of the watch window in ms; 0 = not watching. */
  ate: number;
  /** The last pair reading. */
  ultima: number;
  /** Equal readings in a row. */
  iguais: number;
  /** No new window before this (ms; may be infinite). */
  bloqueadaAte: number;
  /** A merge started by the watch is running. */
  emVoo: boolean;
}

export const AUTO_MERGE_WATCH = {
  intervaloMs: 2_000,
  janelaMs: 90_000,
  leiturasIguais: 3,
  minPar: 1,
  esperaDepoisDoOkMs: 90_000,
  esperaDepoisDaFalhaMs: 600_000,
} as const;

/** Readings closer than this count as the same. */
export const PAIR_TOLERANCE = 0.005;

export const idleWatch = (): AutoMergeWatch => ({ ate: 0, ultima: 0, iguais: 0, bloqueadaAte: 0, emVoo: false });

/** The free pairs changed from `last` to `pairs`; `opened` when this opened a window. */
export function armWatch(
  w: AutoMergeWatch,
  pairs: number,
  last: number,
  now: number,
  active: boolean,
): { watch: AutoMergeWatch; opened: boolean } {
  if (!active || !(pairs - last > PAIR_TOLERANCE) || w.emVoo || now < w.bloqueadaAte) return { watch: w, opened: false };
  return { watch: { ...w, ate: now + AUTO_MERGE_WATCH.janelaMs }, opened: w.ate === 0 };
}

/** One tick of the watch with the pairs read now; `merge` when a merge is to start. */
export function watchTick(w: AutoMergeWatch, pairs: number, now: number): { watch: AutoMergeWatch; merge: boolean } {
  if (w.emVoo || w.ate === 0) return { watch: w, merge: false };
  if (now > w.ate) return { watch: { ...w, ate: 0, ultima: 0, iguais: 0 }, merge: false };
  const counts = pairs > AUTO_MERGE_WATCH.minPar;
  const iguais = !counts ? 0 : Math.abs(pairs - w.ultima) < PAIR_TOLERANCE ? w.iguais + 1 : 1;
  if (iguais >= AUTO_MERGE_WATCH.leiturasIguais) {
    return { watch: { ...w, ate: 0, ultima: 0, iguais: 0, emVoo: true }, merge: true };
  }
  return { watch: { ...w, ultima: pairs, iguais }, merge: false };
}

/** The pause after a merge the watch started, by its verdict. */
export function afterMerge(w: AutoMergeWatch, verdict: MergeVerdict, now: number): AutoMergeWatch {
  const bloqueadaAte =
    verdict === 'ok'
      ? now + AUTO_MERGE_WATCH.esperaDepoisDoOkMs
      : verdict === 'falhou'
        ? now + AUTO_MERGE_WATCH.esperaDepoisDaFalhaMs
        : verdict === 'sem-suporte'
          ? Infinity
          : 0;
  return { ...w, ate: 0, ultima: 0, iguais: 0, bloqueadaAte, emVoo: false };
}
