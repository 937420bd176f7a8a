/**
 * Path builders for every call the interface makes to the vendor's server and
 * to the exchange's services. Ids, addresses and cursors are percent-encoded
 * as URL components (well-formed ones pass unchanged); query values are
 * encoded as form parameters, in the order given.
 */
type QueryValue = string | number | boolean;

export function withQuery(path: string, params: Record<string, QueryValue | undefined> = {}): string {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) if (v !== undefined) q.append(k, String(v));
  const s = q.toString();
  return s ? `${path}?${s}` : path;
}

/** Like `withQuery`, followed by one `key` per value, in order (for the catalogue's lists of ids). */
export function withRepeatedKey(
  path: string,
  params: Record<string, QueryValue | undefined>,
  key: string,
  values: readonly QueryValue[],
): string {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) if (v !== undefined) q.append(k, String(v));
  for (const v of values) q.append(key, String(v));
  const s = q.toString();
  return s ? `${path}?${s}` : path;
}

const seg = encodeURIComponent;

/** The vendor's server, relative to its API base (the websocket paths to its websocket base). */
export const centralPaths = {
  serverAssign: (wallet: string) => withQuery('/servidor/atribuir', { wallet }),
  authTime: () => '/auth/time',
  serverData: () => '/servidor/dados',
  gamma: (catalogPathAndQuery: string) => `/gamma${catalogPathAndQuery}`,
  gammaCatalogue: (params?: Record<string, QueryValue | undefined>) => withQuery('/gamma/catalogo', params),
  wsOrderbook: (tokenId: string) => `/ws/orderbook?token_id=${seg(tokenId)}`,
  dataTrades: (market: string, limit: number) => withQuery('/data/trades', { market, limit }),
  orderBook: (tokenId: string, fresh = false) => `/order/book/${seg(tokenId)}${fresh ? '?fresca=1' : ''}`,
  orderBuy: () => '/order/buy',
  orderBuySigned: () => '/order/buy-signed',
  orderSell: () => '/order/sell',
  orderCancel: (orderId: string) => `/order/${seg(orderId)}`,
  orderOpen: () => '/order/open',
  orderPositions: (wallet: string) => withQuery('/order/positions', { wallet }),
  wsTicket: () => '/auth/ws-ticket',
  wsUser: (ticket: string) => withQuery('/ws/user', { ticket }),
  nickname: () => '/nickname',
  nicknameOf: (address: string) => `/nickname/${seg(address)}`,
  relayerMergePrep: (params: Record<string, QueryValue | undefined>) => withQuery('/relayer/merge-prep', params),
  relayerV2Prep: (params: Record<string, QueryValue | undefined>) => withQuery('/relayer/v2-prep', params),
  relayerSubmit: () => '/relayer/submit',
  relayerTx: (txId: string) => `/relayer/tx/${seg(txId)}`,
  updatesLatest: () => '/updates/latest.json',
};

/** The CLOB REST host. */
export const clobPaths = {
  time: () => '/time',
  apiKey: () => '/auth/api-key',
  deriveApiKey: () => '/auth/derive-api-key',
  book: (tokenId: string) => `/book?token_id=${seg(tokenId)}`,
  negRisk: (tokenId: string) => withQuery('/neg-risk', { token_id: tokenId }),
  tickSize: (tokenId: string) => withQuery('/tick-size', { token_id: tokenId }),
  marketsByToken: (tokenId: string) => `/markets-by-token/${seg(tokenId)}`,
  clobMarket: (conditionId: string) => `/clob-markets/${seg(conditionId)}`,
  order: () => '/order',
  dataOrder: (orderId: string) => `/data/order/${seg(orderId)}`,
  dataOrders: (nextCursor?: string) => withQuery('/data/orders', { next_cursor: nextCursor }),
  balanceAllowance: (signatureType: number) =>
    withQuery('/balance-allowance', { asset_type: 'COLLATERAL', signature_type: signatureType }),
};

/** The catalogue API host. */
export const gammaPaths = {
  events: (params: Record<string, QueryValue | undefined>) => withQuery('/events', params),
  /** The events of the given ids, one `id` key each, after the other keys. */
  eventsByIds: (ids: readonly string[], params: Record<string, QueryValue | undefined> = {}) =>
    withRepeatedKey('/events', params, 'id', ids),
  publicSearch: (params: Record<string, QueryValue | undefined>) => withQuery('/public-search', params),
  publicProfile: (address: string) => withQuery('/public-profile', { address }),
};

/** The data API host; `fetchPaged` adds the query. */
export const dataApiPaths = {
  activity: () => '/v2/activity',
  trades: () => '/v2/trades',
  positions: () => '/v2/positions',
};
