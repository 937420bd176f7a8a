/**
 * Requests to the exchange's CLOB REST host and its data API. Every request
 * that needs the trader's identity carries level-2 headers at the exchange's
 * clock over exactly the method, path and body sent.
 */
import { logDiag } from '@app/diag';
import { CLOB_REST_URL, DATA_API_URL } from '@app/endpoints';
import { isRecord, toNumber } from '@app/guards';
import { HttpError } from '@app/httpError';
import { requestJson, type Parser, type RequestFailure } from '@app/requestJson';
import { clobPaths } from '@app/apiPaths';
import { l2Headers } from '@account/authHeaders';
import { serverNow } from '@account/clock';
import { signingClients } from '@account/signingModules';
import { signingTexts } from '@account/texts';
import { getL2Creds, type L2Creds } from '@account/vault';
import type { OrderRequest } from '@account/signingTypes';
import '../diagTags';
import type { OpenOrderRow } from '../math/records';
import { parseOpenOrderRows, parseOrderById, type OrderById } from './records';

const DIRECT_NETWORK_FAILURE = 'Falha de rede no modo direto (VPN?)';
const DATA_NETWORK_FAILURE = 'Falha de rede na data-api (VPN?)';
const OPEN_ORDERS_SHAPE_FAILURE = 'página de ordens abertas fora do formato';

/** The first non-empty of the answer's own message fields. */
function messageOf(body: unknown): string | null {
  if (!isRecord(body)) return null;
  for (const k of ['error', 'errorMsg', 'message', 'detail']) {
    const v = body[k];
    if (v == null || v === '') continue;
    return typeof v === 'string' ? v : JSON.stringify(v);
  }
  return null;
}

const anyJson: Parser<unknown> = (v) => v;

function clobFailure(f: RequestFailure): HttpError {
  if (f.kind === 'network') return new HttpError(0, f.message || DIRECT_NETWORK_FAILURE);
  // A 2xx answer that is not JSON says nothing: its 2xx status and the reader's text, never an empty answer.
  if (f.kind === 'json') return new HttpError(f.status, f.message);
  return new HttpError(f.status, messageOf(f.body) ?? f.statusText);
}

function dataFailure(f: RequestFailure): HttpError {
  if (f.kind === 'network') return new HttpError(0, f.message || DATA_NETWORK_FAILURE);
  return new HttpError(f.status, f.statusText);
}

async function clobSend(method: string, path: string, headers: Record<string, string>, body?: string): Promise<unknown> {
  const sendsBody = method !== 'GET' && method !== 'HEAD' && body !== undefined && body !== '';
  const init: RequestInit = { method, headers, ...(sendsBody ? { body } : {}) };
  const { data } = await requestJson(`${CLOB_REST_URL}${path}`, init, { parse: anyJson, fail: clobFailure });
  return data;
}

/**
 * Sends a prepared order request to the exchange with exactly its headers.
 * A refused order (`success` false) arrives as an answer; the caller reads it.
 */
export function relayRequest(request: OrderRequest): Promise<unknown> {
  return clobSend(request.method, request.path, request.headers, request.body);
}

/** An unauthenticated GET on the data API; a body that is not JSON reads as an empty list. */
export async function dataApiGet(path: string): Promise<unknown> {
  const { data } = await requestJson(`${DATA_API_URL}${path}`, {}, { parse: anyJson, fail: dataFailure, notJson: () => [] });
  return data;
}

/** A GET with level-2 headers over `signed` (the path without its query) at the exchange's clock. */
async function l2Get(creds: L2Creds, path: string, signed: string): Promise<unknown> {
  const { walletClient } = await signingClients();
  const headers = await l2Headers(walletClient, creds, { method: 'GET', requestPath: signed }, serverNow());
  return clobSend('GET', path, { ...headers });
}

const EXCHANGE_ORDER_ID = /^0x[0-9a-fA-F]{64}$/;

/**
 * One order read back. Null for an id the exchange cannot know (a local
 * temporary one), without credentials, or when the read fails.
 */
export async function orderById(id: string): Promise<OrderById | null> {
  if (!EXCHANGE_ORDER_ID.test(id)) return null;
  const creds = await getL2Creds();
  if (!creds) return null;
  await signingClients(); // without a key this fails with its own text
  const path = clobPaths.dataOrder(id);
  try {
    return parseOrderById(await l2Get(creds, path, path));
  } catch {
    return null;
  }
}

const OPEN_ORDER_PAGES = 20;
const LAST_CURSOR = 'LTE=';

/** The rows of one open-orders page: a bare list or {data: list}; any other answer is no page. */
function openOrdersPage(answer: unknown): unknown[] | null {
  if (Array.isArray(answer)) return answer;
  if (isRecord(answer) && Array.isArray(answer.data)) return answer.data;
  return null;
}

/**
 * The trader's open orders, page by page; one failed page fails the read, and
 * so does a page of another shape: reading it as no orders would empty the list.
 */
export async function openOrdersRead(): Promise<OpenOrderRow[]> {
  const creds = await getL2Creds();
  if (!creds) throw new Error(signingTexts().semL2Ordens);
  const started = Date.now();
  const rows: OpenOrderRow[] = [];
  let cursor: string | undefined;
  let pages = 0;
  while (pages < OPEN_ORDER_PAGES) {
    const answer = await l2Get(creds, clobPaths.dataOrders(cursor), clobPaths.dataOrders());
    pages += 1;
    const page = openOrdersPage(answer);
    if (!page) {
      if (rows.length === 0) logDiag('ordens.vazia', { paginas: pages, formaEstranha: 1 });
      throw new Error(OPEN_ORDERS_SHAPE_FAILURE);
    }
    rows.push(...parseOpenOrderRows(page));
    const next = isRecord(answer) ? answer.next_cursor : undefined;
    if (typeof next !== 'string' || next === '' || next === LAST_CURSOR || next === cursor) break;
    cursor = next;
  }
  if (rows.length === 0) logDiag('ordens.vazia', { paginas: pages, formaEstranha: 0 });
  if (pages > 1) logDiag('ordens.paginadas', { paginas: pages, ordens: rows.length, ms: Date.now() - started });
  return rows;
}

/** The collateral balance in USDC; null when the answer gives none. */
export async function collateralBalance(): Promise<number | null> {
  const creds = await getL2Creds();
  if (!creds) throw new Error(signingTexts().semL2Saldo);
  if (typeof creds.signatureType !== 'number') throw new Error(signingTexts().semSignatureType);
  const answer = await l2Get(creds, clobPaths.balanceAllowance(creds.signatureType), '/balance-allowance');
  if (!isRecord(answer) || answer.balance == null) return null;
  const units = toNumber(answer.balance);
  return Number.isFinite(units) ? units / 1_000_000 : null;
}
