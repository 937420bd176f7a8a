import { ENDPOINT_DEFAULTS } from '@app/endpointDefaults';

/** Each service the peers stand in for listens on a port of its own. */
export type PeerService = 'central' | 'clob' | 'clobWs' | 'data' | 'gamma' | 'status' | 'site';

const host = (url: string) => new URL(url).hostname;

/** The production host of each service, which the browser under test maps to the peer. */
export const PRODUCTION_HOSTS: Record<PeerService, string> = {
  central: host(ENDPOINT_DEFAULTS.API_URL),
  clob: host(ENDPOINT_DEFAULTS.CLOB_REST_URL),
  clobWs: host(ENDPOINT_DEFAULTS.CLOB_MARKET_WS_URL),
  data: host(ENDPOINT_DEFAULTS.DATA_API_URL),
  gamma: host(ENDPOINT_DEFAULTS.GAMMA_API_URL),
  status: host(ENDPOINT_DEFAULTS.STATUS_URL),
  site: host(ENDPOINT_DEFAULTS.SITE_URL),
};

export const PEER_SERVICES = Object.keys(PRODUCTION_HOSTS) as PeerService[];
