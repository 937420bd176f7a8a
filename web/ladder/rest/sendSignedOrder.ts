/**
 * Sends a signed order and, when it is refused, checks in the background
 * whether the market moved to another exchange version: a context signed for
 * the old contract would be refused again and again, so it is forgotten and
 * the next order is built for the new one. Nothing is re-sent.
 */
import { cutId, logDiag } from '@app/diag';
import { forgetSigningContext, marketVersion } from '@account/signingContext';
import type { CentralSignedOrder, OrderRequest } from '@account/signingTypes';
import '../diagTags';
import { centralBuySigned } from './centralOrders';
import { relayRequest } from './exchange';
import { readOrderAnswer, type OrderAnswer } from './records';

let checks: Promise<void> = Promise.resolve();

/** Settles when every version check started so far has ended. */
export function versionChecksSettled(): Promise<void> {
  return checks;
}

function statusOf(e: unknown): number {
  return typeof e === 'object' && e !== null && 'status' in e && typeof e.status === 'number' ? e.status : 0;
}

function checkVersion(token: string, versao: string | null): void {
  const check = (async () => {
    const now = await marketVersion(token);
    const before = versao ?? 'v1';
    if (now === null || now === before) return;
    forgetSigningContext(token);
    logDiag('assinatura.versaoMudou', { token: cutId(token), de: before, para: now });
  })();
  checks = Promise.all([checks, check]).then(() => undefined);
}

const isOrderRequest = (r: OrderRequest | CentralSignedOrder): r is OrderRequest => 'path' in r && 'method' in r;

/**
 * `versao` is the token's exchange version read just before the request was
 * built. The answer, or the failure, reaches the caller unchanged and at once.
 */
export async function sendSignedOrder(
  token: string,
  versao: string | null,
  request: OrderRequest | CentralSignedOrder,
): Promise<OrderAnswer> {
  try {
    const answer = isOrderRequest(request) ? readOrderAnswer(await relayRequest(request)) : await centralBuySigned(request);
    if (!answer.success) checkVersion(token, versao);
    return answer;
  } catch (e) {
    const status = statusOf(e);
    if (status !== 0 && !(status >= 200 && status < 300)) checkVersion(token, versao);
    throw e;
  }
}
