/**
 * The window's clock offset against the exchange, in whole seconds. Every
 * authenticated request stamps its headers with `serverNow()`, so one wrong
 * answer would break signing for the window's life: only a successful answer
 * with a plausible time is taken.
 */
import { clobPaths } from '@app/apiPaths';
import { CLOB_REST_URL } from '@app/endpoints';
import { logDiag } from '@app/diag';
import { LOOKUP_TIMEOUT_MS } from '@app/fetchWithTimeout';
import { requestJson, type RequestFailure } from '@app/requestJson';

// 2020-01-01: no honest exchange clock answers earlier than this.
const EARLIEST_PLAUSIBLE = 1_577_836_800;

let offset: number | null = null;

function localSeconds(): number {
  return Math.floor(Date.now() / 1000);
}

/** The exchange's time from its answer, a number or a text of one (quotes dropped); throws when it is not plausible. */
function readServerTime(answer: unknown): number {
  const value =
    typeof answer === 'number' ? answer : typeof answer === 'string' ? Number(answer.trim().replace(/"/g, '')) : Number.NaN;
  if (Number.isFinite(value) && value > EARLIEST_PLAUSIBLE) return value;
  throw new Error(`not an exchange time: ${String(JSON.stringify(answer)).slice(0, 40)}`);
}

function refused(failure: RequestFailure): Error {
  // No answer at all is not the exchange refusing: only an answer is logged.
  if (failure.kind !== 'network') logDiag('relogio.recusado', { status: failure.status, motivo: failure.message.slice(0, 60) });
  return new Error(failure.message);
}

/** The exchange's unix seconds, or null when it gave no usable answer. */
export async function fetchServerTime(): Promise<number | null> {
  try {
    // Bounded: a derivation and the warm-up wait on this answer.
    const { data } = await requestJson(
      CLOB_REST_URL + clobPaths.time(),
      {},
      { parse: readServerTime, fail: refused, timeoutMs: LOOKUP_TIMEOUT_MS },
    );
    return data;
  } catch {
    return null;
  }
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
