import { API_URL } from './endpoints';
import { currentApiBase } from './serverChoice';

export interface CentralAnswer<T = unknown> {
  data: T;
  headers: Headers;
}

/** The failure text of a non-2xx answer from central: its `detail`, else the status text. */
async function failureText(res: Response): Promise<string> {
  // HTTP/2 answers carry no status text; the status number keeps the message readable.
  let text = res.statusText || `HTTP ${res.status}`;
  try {
    const body = JSON.parse(await res.text()) as { detail?: unknown } | null;
    const detail = body && typeof body === 'object' ? body.detail : undefined;
    if (detail != null && detail !== '') text = typeof detail === 'string' ? detail : JSON.stringify(detail);
  } catch {
    // not JSON: the status text stands
  }
  return text;
}

/**
 * The one request routine to central. No time-out and no retry of its own:
 * callers bound what they need, and an order must never be reported failed
 * while it may have been placed.
 */
export async function fetchApiComHeaders<T = unknown>(
  path: string,
  init: RequestInit = {},
  base: string = currentApiBase(),
): Promise<CentralAnswer<T>> {
  const headers = new Headers(init.headers);
  if (!headers.has('Content-Type') && !(init.body instanceof FormData)) headers.set('Content-Type', 'application/json');
  const res = await fetch(base + path, { ...init, headers });
  if (!res.ok) throw new Error(await failureText(res));
  const data = JSON.parse(await res.text()) as T;
  return { data, headers: res.headers };
}

/** A request to the central server in force. */
export async function fetchApi<T = unknown>(path: string, init: RequestInit = {}): Promise<T> {
  return (await fetchApiComHeaders<T>(path, init)).data;
}

/** A request to the default server, whatever server is in force. */
export async function fetchCentral<T = unknown>(path: string, init: RequestInit = {}): Promise<T> {
  return (await fetchApiComHeaders<T>(path, init, API_URL)).data;
}
