import type { LadderParams } from './records';

/** The opposite outcome's label when the address names none. */
export const DEFAULT_OPP_LABEL = 'resultado oposto';

/** The window's market pair and view from the query of its address; absent keys take their defaults. */
export function readLadderParams(search: string | URLSearchParams): LadderParams {
  const q = typeof search === 'string' ? new URLSearchParams(search) : search;
  const text = (key: string) => (q.get(key) ?? '').trim();
  return {
    token: text('token'),
    title: q.get('title') ?? '',
    popup: q.get('popup') === 'true',
    opp: text('opp'),
    oppLabel: q.get('oppLabel') || DEFAULT_OPP_LABEL,
    cond: text('cond'),
    ev: text('ev'),
  };
}
