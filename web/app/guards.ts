/**
 * The small checks every area needs on values of unknown shape: a plain
 * record, a number from the exchange's decimal texts, the text of a thrown
 * value. Pure and cheap: the market-frame path calls them per level.
 */

/** A plain object (not null, not an array). */
export function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/**
 * A number or a decimal text as a number; anything else (absent, blank,
 * garbage) is NaN, so a later finiteness check rejects it.
 */
export function toNumber(v: unknown): number {
  if (typeof v === 'number') return v;
  if (typeof v === 'string' && v.trim() !== '') return Number(v);
  return Number.NaN;
}

/** The message of a thrown Error, else the thrown value as text. */
export function errorText(e: unknown): string {
  if (e instanceof Error) return e.message;
  return typeof e === 'string' ? e : String(e);
}
