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
  parseOrderAnswer,
  type CancelAnswer,
  type CentralPosition,
  type OrderAnswer,
} from './records';

const post = (path: string, body: unknown) => fetchApi<unknown>(path, { method: 'POST', body: JSON.stringify(body) });

export async function centralBuy(tokenId: string, price: number, size: number): Promise<OrderAnswer> {
  return parseOrderAnswer(await post(centralPaths.orderBuy(), { token_id: tokenId, price, size, side: 'buy' }));
}

export async function centralBuySigned(order: CentralSignedOrder): Promise<OrderAnswer> {
  return parseOrderAnswer(await post(centralPaths.orderBuySigned(), order));
}

export async function centralSell(tokenId: string, price: number, size: number): Promise<OrderAnswer> {
  return parseOrderAnswer(await post(centralPaths.orderSell(), { token_id: tokenId, price, size, side: 'sell' }));
}

export async function centralCancel(orderId: string): Promise<CancelAnswer> {
  return parseCancelAnswer(await fetchApi<unknown>(centralPaths.orderCancel(orderId), { method: 'DELETE' }));
}

export async function centralOpenOrders(): Promise<OpenOrderRow[]> {
  const answer = await fetchApi<unknown>(centralPaths.orderOpen());
  return Array.isArray(answer) ? parseOpenOrderRows(answer) : [];
}

/** Anything but a list counts as no positions. */
export async function centralPositions(wallet: string): Promise<CentralPosition[]> {
  return parseCentralPositions(await fetchApi<unknown>(centralPaths.orderPositions(wallet)));
}
