/**
 * The shipped endpoints. The exchange's hosts are its public production hosts;
 * the vendor's server has no public host, so the default is a placeholder that
 * the build replaces, and the builder code is the all-zero code that the order
 * builder treats as invalid.
 */
export const ENDPOINT_DEFAULTS = {
  API_URL: 'https://central.invalid/api',
  CLOB_REST_URL: 'https://clob.polymarket.com',
  CLOB_USER_WS_URL: 'wss://ws-subscriptions-clob.polymarket.com/ws/user',
  CLOB_MARKET_WS_URL: 'wss://ws-subscriptions-clob.polymarket.com/ws/market',
  DATA_API_URL: 'https://data-api.polymarket.com',
  GAMMA_API_URL: 'https://gamma-api.polymarket.com',
  STATUS_URL: 'https://status.polymarket.com',
  SITE_URL: 'https://polymarket.com',
  HELP_URL: 'https://help.polymarket.com',
  KEY_REVEAL_URL: 'https://reveal.magic.link/polymarket',
  BUILDER_CODE: `0x${'0'.repeat(64)}`,
  /** The community invite and social profile; the shell's opener admits exactly these. */
  COMMUNITY_URL: 'https://discord.gg/velatrix',
  SOCIAL_URL: 'https://x.com/velatrix',
} as const;

export type EndpointName = keyof typeof ENDPOINT_DEFAULTS;
