import type { LadderTarget } from '../ladderTarget';

/** The address of a ladder window; the ladder page reads these keys. */
export function ladderUrl(target: LadderTarget): string {
  const q = new URLSearchParams();
  q.set('token', target.tokenId);
  q.set('popup', 'true');
  q.set('title', target.title);
  if (target.oppTokenId !== undefined) {
    q.set('opp', target.oppTokenId);
    q.set('oppLabel', target.oppLabel ?? '');
  }
  if (target.conditionId !== undefined) q.set('cond', target.conditionId);
  if (target.eventId !== undefined) q.set('ev', target.eventId);
  return `/ladder?${q.toString()}`;
}

export const MAIN_WINDOW_LABEL = 'main';

/** Every window but the main one shows a ladder. */
export function isLadderLabel(label: string | null | undefined): label is string {
  return typeof label === 'string' && label !== '' && label !== MAIN_WINDOW_LABEL;
}

let labelCounter = 0;

/** A label no other window of this run has: time, this page's counter and a little randomness. */
export function newLadderLabel(now: number = Date.now(), random: number = Math.random()): string {
  const n = labelCounter++;
  return `ladder-${now.toString(36)}-${n.toString(36)}${random.toString(36).slice(2, 5)}`;
}
