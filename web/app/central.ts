import { API_URL } from './endpoints';
import { isRecord } from './guards';
import { requestJson, type Parser, type RequestFailure } from './requestJson';
import { currentApiBase } from './serverChoice';

export interface CentralAnswer<T = unknown> {
  data: T;
  headers: Headers;
}

/**
 * A failed request to central. The message is the one text callers show:
 * central's `detail`, else the status text. `status` is the answer's status
 * (the 2xx one when its body was not JSON), 0 when no answer arrived.
 */
export class CentralError extends Error {
  constructor(
    readonly status: number,
    message: string,
  ) {
    super(message);
    this.name = 'CentralError';
  }
}

function centralFailure(f: RequestFailure): CentralError {
  if (f.kind !== 'status') return new CentralError(f.status, f.message);
  const detail = isRecord(f.body) ? f.body.detail : undefined;
  if (detail == null || detail === '') return new CentralError(f.status, f.statusText);
  return new CentralError(f.status, typeof detail === 'string' ? detail : JSON.stringify(detail));
}

const asUnknown: Parser<unknown> = (v) => v;

/**
 * The one request routine to central. No time-out and no retry of its own:
 * callers bound what they need, and an order must never be reported failed
 * while it may have been placed. Without a parser the answer is `unknown`.
 */
export function fetchApiComHeaders(path: string, init?: RequestInit, base?: string): Promise<CentralAnswer<unknown>>;
export function fetchApiComHeaders<T>(
  path: string,
  init: RequestInit | undefined,
  base: string | undefined,
  parse: Parser<T>,
): Promise<CentralAnswer<T>>;
export async function fetchApiComHeaders(
  path: string,
  init: RequestInit = {},
  base: string = currentApiBase(),
  parse: Parser<unknown> = asUnknown,
): Promise<CentralAnswer<unknown>> {
  const headers = new Headers(init.headers);
  if (!headers.has('Content-Type') && !(init.body instanceof FormData)) headers.set('Content-Type', 'application/json');
  const { data, headers: answerHeaders } = await requestJson(base + path, { ...init, headers }, { parse, fail: centralFailure });
  return { data, headers: answerHeaders };
}

/** A request to the central server in force. */
export function fetchApi(path: string, init?: RequestInit): Promise<unknown>;
export function fetchApi<T>(path: string, init: RequestInit | undefined, parse: Parser<T>): Promise<T>;
export async function fetchApi(path: string, init: RequestInit = {}, parse: Parser<unknown> = asUnknown): Promise<unknown> {
  return (await fetchApiComHeaders(path, init, undefined, parse)).data;
}

/** A request to the default server, whatever server is in force. */
export function fetchCentral(path: string, init?: RequestInit): Promise<unknown>;
export function fetchCentral<T>(path: string, init: RequestInit | undefined, parse: Parser<T>): Promise<T>;
export async function fetchCentral(path: string, init: RequestInit = {}, parse: Parser<unknown> = asUnknown): Promise<unknown> {
  return (await fetchApiComHeaders(path, init, API_URL, parse)).data;
}
