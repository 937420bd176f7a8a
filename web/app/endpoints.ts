import { ENDPOINT_DEFAULTS } from './endpointDefaults';

/*
 * Endpoints are configuration of the build: `VITE_<NAME>` in the build's
 * environment replaces a default (Vite inlines the value, so the bundle holds
 * plain constants). A build without them ships the production defaults.
 */
const env = import.meta.env;

export const API_URL: string = env.VITE_API_URL || ENDPOINT_DEFAULTS.API_URL;
export const CLOB_REST_URL: string = env.VITE_CLOB_REST_URL || ENDPOINT_DEFAULTS.CLOB_REST_URL;
export const CLOB_USER_WS_URL: string = env.VITE_CLOB_USER_WS_URL || ENDPOINT_DEFAULTS.CLOB_USER_WS_URL;
export const CLOB_MARKET_WS_URL: string = env.VITE_CLOB_MARKET_WS_URL || ENDPOINT_DEFAULTS.CLOB_MARKET_WS_URL;
export const DATA_API_URL: string = env.VITE_DATA_API_URL || ENDPOINT_DEFAULTS.DATA_API_URL;
export const GAMMA_API_URL: string = env.VITE_GAMMA_API_URL || ENDPOINT_DEFAULTS.GAMMA_API_URL;
/** The exchange's public status page. */
export const STATUS_URL: string = env.VITE_STATUS_URL || ENDPOINT_DEFAULTS.STATUS_URL;
/** The exchange's web site, which also answers the region check. */
export const SITE_URL: string = env.VITE_SITE_URL || ENDPOINT_DEFAULTS.SITE_URL;
export const BUILDER_CODE: string = env.VITE_BUILDER_CODE || ENDPOINT_DEFAULTS.BUILDER_CODE;
export const COMMUNITY_URL: string = env.VITE_COMMUNITY_URL || ENDPOINT_DEFAULTS.COMMUNITY_URL;
export const SOCIAL_URL: string = env.VITE_SOCIAL_URL || ENDPOINT_DEFAULTS.SOCIAL_URL;

/** The data API's page size that callers pass as `limit`. */
export const PAGE_LIMIT = 1000;
