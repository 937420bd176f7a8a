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
  /*
   * The Polygon contracts a relayed wallet batch may call, from the exchange's
   * public contract list. A batch is signed only when every call is one of
   * the few known calls on these addresses; an empty value allows nothing of
   * its kind.
   */
  /** Collateral named by a merge of conditional-token positions (through the collateral adapters). */
  CONTRACT_V1_COLLATERAL: '0xC011a7E12a19f7B1f670d46F03B03f3342E82DFB',
  /** The conditional-tokens contract that holds the older markets' positions. */
  CONTRACT_CONDITIONAL_TOKENS: '0x4D97DCd97eC945f40cF65F87097ACe5EA0476045',
  /** The collateral adapter that merges positions of ordinary markets. */
  CONTRACT_V1_ADAPTER: '0xAdA100Db00Ca00073811820692005400218FcE1f',
  /** The collateral adapter that merges positions of negative-risk markets. */
  CONTRACT_V1_NEG_RISK_ADAPTER: '0xadA2005600Dec949baf300f4C6120000bDB6eAab',
  /** The router that merges positions of version-2 markets. */
  CONTRACT_V2_ROUTER: '0x12121212006e4CD160D18e3f00711DA5c3372600',
  /** The version-2 collateral the version-2 exchange is approved to spend. */
  CONTRACT_V2_COLLATERAL: '0xC011a7E12a19f7B1f670d46F03B03f3342E82DFB',
  /** The version-2 position ledger the version-2 exchange is made operator of. */
  CONTRACT_V2_POSITION_MANAGER: '0x006F54F7f9A22e0000CC2AB60031000000ae9fEF',
} as const;

export type EndpointName = keyof typeof ENDPOINT_DEFAULTS;
