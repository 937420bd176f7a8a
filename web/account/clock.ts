/**
 * The window's clock offset against the exchange, in whole seconds. Every
 * authenticated request stamps its headers with `serverNow()`, so one wrong
 * answer would break signing for the window's life: only a successful answer
 * with a plausible time is taken.
 */
import { CLOB_REST_URL } from '@app/endpoints';
import { logDiag } from '@app/diag';
import { fetchWithTimeout, LOOKUP_TIMEOUT_MS } from '@app/fetchWithTimeout';

// 2020-01-01: no honest exchange clock answers earlier than this.
const EARLIEST_PLAUSIBLE = 1_577_836_800;

let offset: number | null = null;

function localSeconds(): number {
  return Math.floor(Date.now() / 1000);
}

/** The exchange's unix seconds, or null when it gave no usable answer. */
export async function fetchServerTime(): Promise<number | null> {
  let status = 0;
  let body = '';
  try {
    // Bounded: a derivation and the warm-up wait on this answer.
    const res = await fetchWithTimeout(`${CLOB_REST_URL}/time`, {}, LOOKUP_TIMEOUT_MS);
    status = res.status;
    body = await res.text();
    const value = Number(body.trim().replace(/"/g, ''));
    if (res.ok && Number.isFinite(value) && value > EARLIEST_PLAUSIBLE) return value;
  } catch {
    return null;
  }
  logDiag('relogio.recusado', { status, corpo: body.slice(0, 60) });
  return null;
}

/** Sets the offset once; a failed answer leaves it unset for a later try. */
export async function syncClock(): Promise<void> {
  if (offset !== null) return;
  const theirs = await fetchServerTime();
  if (theirs === null) return;
  const mine = localSeconds();
  const deles = Math.floor(theirs);
  offset = deles - mine;
  if (Math.abs(offset) >= 60) logDiag('relogio.fora.de.hora', { desvioSeg: offset, meu: mine, deles });
}

export function clockOffset(): number | null {
  return offset;
}

/** The exchange's clock in unix seconds, or undefined while the offset is unknown. */
export function serverNow(): number | undefined {
  return offset === null ? undefined : localSeconds() + offset;
}
