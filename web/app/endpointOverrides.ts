import { ENDPOINT_DEFAULTS, type EndpointName } from './endpointDefaults';

/** Where a test build of the shell puts its endpoints before the page's first script runs. */
export const INJECTED_ENDPOINTS_KEY = '__velatrixEndpoints';

export type EndpointOverrides = Partial<Record<EndpointName, string>>;

const isEndpointName = (key: string): key is EndpointName =>
  Object.prototype.hasOwnProperty.call(ENDPOINT_DEFAULTS, key) && key.endsWith('_URL');

/** Keeps the known endpoint names whose value is an absolute http(s) or ws(s) address; drops the rest. */
export function parseEndpointOverrides(value: unknown): EndpointOverrides {
  const out: EndpointOverrides = {};
  if (typeof value !== 'object' || value === null) return out;
  for (const [key, raw] of Object.entries(value)) {
    if (!isEndpointName(key) || typeof raw !== 'string') continue;
    let url: URL;
    try {
      url = new URL(raw);
    } catch {
      continue;
    }
    if (!['https:', 'http:', 'wss:', 'ws:'].includes(url.protocol)) continue;
    out[key] = raw;
  }
  return out;
}
