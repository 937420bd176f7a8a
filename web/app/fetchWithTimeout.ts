/**
 * How long a lookup, a credential derivation or a status check waits for its
 * answer before it counts as failed. Never applied to an order's send, whose
 * outcome must stay unknown rather than failed.
 */
export const LOOKUP_TIMEOUT_MS = 10_000;

/** The abort reason of a time-out; its message names the seconds waited. */
export class TimeoutError extends Error {
  constructor(readonly ms: number) {
    super(`sem resposta em ${Math.round(ms / 1000)}s`);
    this.name = 'TimeoutError';
  }
}

/**
 * Runs `work` with a signal that aborts after `ms`. Built on setTimeout and an
 * AbortController (not AbortSignal.timeout) so that fake timers drive it.
 */
export async function withTimeout<T>(ms: number, work: (signal: AbortSignal) => Promise<T>): Promise<T> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(new TimeoutError(ms)), ms);
  try {
    return await work(controller.signal);
  } catch (err) {
    // Whatever the platform rejects with on abort, report the time-out itself.
    if (controller.signal.aborted) throw controller.signal.reason;
    throw err;
  } finally {
    clearTimeout(timer);
  }
}

export function fetchWithTimeout(url: string, init: RequestInit, ms: number): Promise<Response> {
  return withTimeout(ms, (signal) => fetch(url, { ...init, signal }));
}
