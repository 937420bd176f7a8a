/**
 * Answers to an order, for the tests of every order path: the exchange's own
 * published refusals, the gateway statuses and the 2xx bodies that say
 * nothing of the order.
 */
import { HttpError } from '@app/httpError';
import fokKilled from '../../testing/exchange/rest_post_order_200_fok_killed.json';
import balance from '../../testing/exchange/rest_post_order_400_balance.json';
import balanceDetail from '../../testing/exchange/rest_post_order_400_balance_detail.json';
import crosses from '../../testing/exchange/rest_post_order_400_crosses.json';
import minSize from '../../testing/exchange/rest_post_order_400_min_size.json';
import notReady from '../../testing/exchange/rest_post_order_400_not_ready.json';
import live from '../../testing/exchange/rest_post_order_live_rsclob.json';
import matched from '../../testing/exchange/rest_post_order_matched_rsclob.json';
import { readOrderAnswer, type OrderAnswer } from './records';

export const GATEWAY_STATUSES = [500, 502, 503, 504] as const;

/** 2xx bodies that are not an order answer (a body that is not JSON reaches the reader as `{}`). */
export const UNREADABLE_ANSWERS: readonly (readonly [string, unknown])[] = [
  ['a 2xx body that is not JSON', {}],
  ['a 2xx of random text', 'x9#\u0001'],
  ['a 2xx with a success that is not a boolean and a number id', { success: 'yes?', orderID: 12345 }],
  ['a 2xx with only an error text', { error: 'upstream' }],
];

/** The exchange's published refusals: HTTP 400 bodies, and a 200 with `success` false. */
export const EXCHANGE_REFUSALS: readonly (readonly [string, { status: number; body: Record<string, unknown> }])[] = [
  ['balance 400', { status: 400, body: balance }],
  ['balance breakdown 400', { status: 400, body: balanceDetail }],
  ['crossing 400', { status: 400, body: crosses }],
  ['minimum size 400', { status: 400, body: minSize }],
  ['market not ready 400', { status: 400, body: notReady }],
  ['killed fill-or-kill 200', { status: 200, body: fokKilled }],
];

/** The exchange's published acceptances. */
export const EXCHANGE_ACCEPTANCES = { live, matched } as const;

/** A way the sending of an order ends that says nothing of what became of the order. */
export type UnknownOutcomeSend = readonly [string, () => Promise<OrderAnswer>];

/** Gateway errors, a 2xx the relay could not read, and 2xx bodies that are not an order answer. */
export const UNKNOWN_OUTCOME_SENDS: readonly UnknownOutcomeSend[] = [
  ...GATEWAY_STATUSES.map((status): UnknownOutcomeSend => [
    `a gateway ${status}`,
    () => Promise.reject(new HttpError(status, 'Bad Gateway')),
  ]),
  ['a 2xx the relay could not read', () => Promise.reject(new HttpError(200, 'OK'))],
  ...UNREADABLE_ANSWERS.map(([name, raw]): UnknownOutcomeSend => [name, async () => readOrderAnswer(raw)]),
];

/** What the order path gives for a refusal: a 4xx fails with the exchange's text, a 2xx is read as an answer. */
export function refusalOf({ status, body }: { status: number; body: Record<string, unknown> }): OrderAnswer {
  if (status >= 400) throw new HttpError(status, String(body.error ?? body.errorMsg));
  return readOrderAnswer(body);
}
