/**
 * Exchange versions learnt besides the exchange's market record, which
 * carries none in its public answers: the book answer's `version` and the
 * catalogue market record's `version`. Kept by token and by condition id, as
 * both outcome tokens of a market trade on its one version (a ladder fetches
 * the book of one of them). Held for the window's life; a later answer of a
 * source replaces an earlier one.
 */
export type VersionSource = 'livro' | 'catalogo';

const CONDITION_ID = /^0x[0-9a-fA-F]{64}$/;
const hints: Record<VersionSource, Map<string, string>> = { livro: new Map(), catalogo: new Map() };

const conditionKey = (c: unknown) => (typeof c === 'string' && CONDITION_ID.test(c) ? c.toLowerCase() : null);

/** Notes `version` for the token (and its market's condition id) when it is a non-empty text. */
export function noteMarketVersion(token: string, source: VersionSource, version: unknown, condition?: unknown): void {
  if (typeof version !== 'string' || version.trim() === '') return;
  const v = version.trim();
  if (token !== '') hints[source].set(token, v);
  const c = conditionKey(condition);
  if (c) hints[source].set(c, v);
}

/** The book's version of the token or its market, else the catalogue's (or only those of `only`), else null. */
export function hintedVersion(token: string, condition?: unknown, only?: VersionSource): string | null {
  const c = conditionKey(condition);
  for (const source of only ? [only] : (['livro', 'catalogo'] as const)) {
    const v = hints[source].get(token) ?? (c ? hints[source].get(c) : undefined);
    if (v !== undefined) return v;
  }
  return null;
}
