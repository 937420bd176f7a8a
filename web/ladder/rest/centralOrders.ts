/**
 * The vendor's order calls, for when the exchange's form cannot be built (no
 * key, credentials, funder or condition id). They carry no authorization: the
 * vendor's server takes them as they are.
 */
import { centralPaths } from '@app/apiPaths';
import { fetchApi } from '@app/central';
import type { CentralSignedOrder } from '@account/signingTypes';
import type { OpenOrderRow } from '../math/records';
import {
  parseCancelAnswer,
  parseCentralPositions,
  parseOpenOrderRows,
  readOrderAnswer,
  type CancelAnswer,
  type CentralPosition,
  type OrderAnswer,
} from './records';

const postOrder = (path: string, body: unknown) =>
  fetchApi(path, { method: 'POST', body: JSON.stringify(body) }, readOrderAnswer);

export function centralBuy(tokenId: string, price: number, size: number): Promise<OrderAnswer> {
  return postOrder(centralPaths.orderBuy(), { token_id: tokenId, price, size, side: 'buy' });
}

export function centralBuySigned(order: CentralSignedOrder): Promise<OrderAnswer> {
  return postOrder(centralPaths.orderBuySigned(), order);
}

export function centralSell(tokenId: string, price: number, size: number): Promise<OrderAnswer> {
  return postOrder(centralPaths.orderSell(), { token_id: tokenId, price, size, side: 'sell' });
}

export function centralCancel(orderId: string): Promise<CancelAnswer> {
  return fetchApi(centralPaths.orderCancel(orderId), { method: 'DELETE' }, parseCancelAnswer);
}

/** Anything but a list counts as no open orders. */
export function centralOpenOrders(): Promise<OpenOrderRow[]> {
  return fetchApi(centralPaths.orderOpen(), {}, (v) => (Array.isArray(v) ? parseOpenOrderRows(v) : []));
}

/** Anything but a list counts as no positions. */
export function centralPositions(wallet: string): Promise<CentralPosition[]> {
  return fetchApi(centralPaths.orderPositions(wallet), {}, parseCentralPositions);
}
