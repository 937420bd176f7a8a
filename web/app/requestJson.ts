/**
 * One HTTP request whose answer is JSON, read into a typed record by the
 * caller's parser. It holds the failure rules every caller shares and leaves
 * the form of the failure to the caller:
 *
 *   const { data, headers, status } = await requestJson(url, init, {
 *     parse,     // (value: unknown) => T; throws when the value is not a T
 *     fail,      // (failure: RequestFailure) => Error; the caller's own error
 *     notJson,   // optional: () => T, what a 2xx body that is not JSON gives
 *   });
 *
 * The rules, as `RequestFailure.kind`:
 * - "network": no answer arrived (the request or the reading of its body
 *   rejected); `status` 0, `message` the platform's text ("" when it has
 *   none), `cause` what it threw.
 * - "status": a non-2xx answer; `status` its status, `statusText` its status
 *   text or "HTTP <status>" when the answer has none (HTTP/2 answers carry
 *   none), `body` the answer parsed as JSON (undefined when it is not JSON).
 * - "json": a 2xx answer whose body is not JSON (the empty body too), unless
 *   `notJson` gives a value; `status` the 2xx status, `message` the JSON
 *   reader's text.
 * - "shape": the parser refused the JSON; `status` the 2xx status, `message`
 *   the parser's text.
 * In every case `message` is set (for "status" it is `statusText`), so a
 * caller without rules of its own can fail with it.
 *
 * No retry of its own. A caller whose wait must end names `timeoutMs`: the
 * whole request, body included, is then aborted after that long, and the
 * time-out is a "network" failure (no answer arrived) whose `message` names
 * the seconds waited. A caller may also pass its own signal in `init`.
 */

import { TimeoutError, withTimeout } from './fetchWithTimeout';
import { errorText } from './guards';

/** Reads a JSON value into a typed record; throws when the value does not fit. */
export type Parser<T> = (value: unknown) => T;

export type RequestFailureKind = 'network' | 'status' | 'json' | 'shape';

export interface RequestFailure {
  kind: RequestFailureKind;
  /** The answer's status; 0 when no answer arrived. */
  status: number;
  /** The status text, else "HTTP <status>"; "" when no answer arrived. */
  statusText: string;
  /** A non-2xx answer's body parsed as JSON; undefined otherwise. */
  body: unknown;
  message: string;
  cause?: unknown;
}

export interface RequestSpec<T> {
  parse: Parser<T>;
  fail: (failure: RequestFailure) => Error;
  notJson?: () => T;
  /** Bounds the whole request; absent: no bound (an order's send must never be aborted). */
  timeoutMs?: number;
}

export interface JsonAnswer<T> {
  data: T;
  status: number;
  headers: Headers;
}

/** An answer's status text, or "HTTP <status>" when it carries none. */
export function statusTextOf(res: Pick<Response, 'status' | 'statusText'>): string {
  return res.statusText || `HTTP ${res.status}`;
}

type JsonRead = { ok: true; value: unknown } | { ok: false; message: string };

function readJson(text: string): JsonRead {
  try {
    return { ok: true, value: JSON.parse(text) as unknown };
  } catch (e) {
    return { ok: false, message: errorText(e) };
  }
}

export async function requestJson<T>(url: string, init: RequestInit, spec: RequestSpec<T>): Promise<JsonAnswer<T>> {
  const { timeoutMs } = spec;
  if (timeoutMs === undefined) return requestOnce(url, init, spec);
  try {
    return await withTimeout(timeoutMs, (signal) =>
      requestOnce(url, { ...init, signal: init.signal ? AbortSignal.any([init.signal, signal]) : signal }, spec),
    );
  } catch (e) {
    if (!(e instanceof TimeoutError)) throw e;
    throw spec.fail({ kind: 'network', status: 0, statusText: '', body: undefined, message: e.message, cause: e });
  }
}

async function requestOnce<T>(url: string, init: RequestInit, spec: RequestSpec<T>): Promise<JsonAnswer<T>> {
  const failure = (f: Omit<RequestFailure, 'body' | 'statusText'> & Partial<RequestFailure>): Error =>
    spec.fail({ body: undefined, statusText: '', ...f });

  let res: Response;
  let text: string;
  try {
    res = await fetch(url, init);
    text = await res.text();
  } catch (e) {
    throw failure({ kind: 'network', status: 0, message: errorText(e), cause: e });
  }

  if (!res.ok) {
    const statusText = statusTextOf(res);
    const read = readJson(text);
    throw failure({
      kind: 'status',
      status: res.status,
      statusText,
      body: read.ok ? read.value : undefined,
      message: statusText,
    });
  }

  const read = readJson(text);
  if (!read.ok) {
    if (spec.notJson) return { data: spec.notJson(), status: res.status, headers: res.headers };
    throw failure({ kind: 'json', status: res.status, statusText: statusTextOf(res), message: read.message });
  }
  let data: T;
  try {
    data = spec.parse(read.value);
  } catch (e) {
    throw failure({ kind: 'shape', status: res.status, statusText: statusTextOf(res), message: errorText(e), cause: e });
  }
  return { data, status: res.status, headers: res.headers };
}
