import { ENDPOINT_DEFAULTS } from './endpointDefaults';
import { INJECTED_ENDPOINTS_KEY, parseEndpointOverrides } from './endpointOverrides';

/*
 * Endpoints are configuration of the build: `VITE_<NAME>` in the build's
 * environment replaces a default (Vite inlines the value, so the bundle holds
 * plain constants). A build without them ships the production defaults.
 * A test build also takes the values its shell injected at document start
 * (the loopback peers); the shipped bundle compiles that reading out.
 */
const env = import.meta.env;
// Written out in full so that the build replaces it and drops the dead branch.
const injected =
  import.meta.env.VITE_TEST_BUILD === '1'
    ? parseEndpointOverrides((globalThis as Record<string, unknown>)[INJECTED_ENDPOINTS_KEY])
    : {};

export const API_URL: string = injected.API_URL || env.VITE_API_URL || ENDPOINT_DEFAULTS.API_URL;
export const CLOB_REST_URL: string = injected.CLOB_REST_URL || env.VITE_CLOB_REST_URL || ENDPOINT_DEFAULTS.CLOB_REST_URL;
export const CLOB_USER_WS_URL: string =
  injected.CLOB_USER_WS_URL || env.VITE_CLOB_USER_WS_URL || ENDPOINT_DEFAULTS.CLOB_USER_WS_URL;
export const CLOB_MARKET_WS_URL: string =
  injected.CLOB_MARKET_WS_URL || env.VITE_CLOB_MARKET_WS_URL || ENDPOINT_DEFAULTS.CLOB_MARKET_WS_URL;
export const DATA_API_URL: string = injected.DATA_API_URL || env.VITE_DATA_API_URL || ENDPOINT_DEFAULTS.DATA_API_URL;
export const GAMMA_API_URL: string = injected.GAMMA_API_URL || env.VITE_GAMMA_API_URL || ENDPOINT_DEFAULTS.GAMMA_API_URL;
/** The exchange's public status page. */
export const STATUS_URL: string = injected.STATUS_URL || env.VITE_STATUS_URL || ENDPOINT_DEFAULTS.STATUS_URL;
/** The exchange's web site, which also answers the region check. */
export const SITE_URL: string = injected.SITE_URL || env.VITE_SITE_URL || ENDPOINT_DEFAULTS.SITE_URL;
/** The exchange's help centre. */
export const HELP_URL: string = env.VITE_HELP_URL || ENDPOINT_DEFAULTS.HELP_URL;
/** The e-mail wallet provider's page where a trader reveals the account's private key. */
export const KEY_REVEAL_URL: string = env.VITE_KEY_REVEAL_URL || ENDPOINT_DEFAULTS.KEY_REVEAL_URL;
export const BUILDER_CODE: string = env.VITE_BUILDER_CODE || ENDPOINT_DEFAULTS.BUILDER_CODE;
export const COMMUNITY_URL: string = env.VITE_COMMUNITY_URL || ENDPOINT_DEFAULTS.COMMUNITY_URL;
export const SOCIAL_URL: string = env.VITE_SOCIAL_URL || ENDPOINT_DEFAULTS.SOCIAL_URL;

export const CONTRACT_V1_COLLATERAL: string = env.VITE_CONTRACT_V1_COLLATERAL ?? ENDPOINT_DEFAULTS.CONTRACT_V1_COLLATERAL;
export const CONTRACT_CONDITIONAL_TOKENS: string =
  env.VITE_CONTRACT_CONDITIONAL_TOKENS ?? ENDPOINT_DEFAULTS.CONTRACT_CONDITIONAL_TOKENS;
export const CONTRACT_V1_ADAPTER: string = env.VITE_CONTRACT_V1_ADAPTER ?? ENDPOINT_DEFAULTS.CONTRACT_V1_ADAPTER;
export const CONTRACT_V1_NEG_RISK_ADAPTER: string =
  env.VITE_CONTRACT_V1_NEG_RISK_ADAPTER ?? ENDPOINT_DEFAULTS.CONTRACT_V1_NEG_RISK_ADAPTER;
export const CONTRACT_V2_ROUTER: string = env.VITE_CONTRACT_V2_ROUTER ?? ENDPOINT_DEFAULTS.CONTRACT_V2_ROUTER;
export const CONTRACT_V2_COLLATERAL: string = env.VITE_CONTRACT_V2_COLLATERAL ?? ENDPOINT_DEFAULTS.CONTRACT_V2_COLLATERAL;
export const CONTRACT_V2_POSITION_MANAGER: string =
  env.VITE_CONTRACT_V2_POSITION_MANAGER ?? ENDPOINT_DEFAULTS.CONTRACT_V2_POSITION_MANAGER;

/** The data API's page size that callers pass as `limit`. */
export const PAGE_LIMIT = 1000;
