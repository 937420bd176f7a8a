/**
 * The records the trading REST answers become, one parser each. Nothing here
 * does I/O; a field of the wrong type is left out rather than trusted.
 */
import { adaptCentralPosition } from '@app/dataApi';
import { isRecord, toNumber } from '@app/guards';
import type { Decimal } from '../math/numbers';
import type { DataApiTrade, Fill, OpenOrderRow } from '../math/records';

export type JsonRecord = Record<string, unknown>;

const text = (v: unknown): string | undefined => (typeof v === 'string' ? v : undefined);
const decimal = (v: unknown): Decimal | undefined => (typeof v === 'number' || typeof v === 'string' ? v : undefined);
/** An id or amount the exchange may write as a number or a text, as text. */
const idText = (v: unknown): string | undefined =>
  typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : undefined;

/** The answer of an order placed on the exchange or on the vendor's server. */
export interface OrderAnswer {
  /** False only when the answer said `success: false`. */
  success: boolean;
  errorMsg?: string;
  error?: string;
  order_id?: string;
  orderID?: string;
  orderId?: string;
  id?: string;
  status?: string;
  makingAmount?: Decimal;
  making_amount?: Decimal;
  takingAmount?: Decimal;
  taking_amount?: Decimal;
  tradeIDs?: unknown[];
}

const ORDER_ID_FIELDS = ['order_id', 'orderID', 'orderId', 'id'] as const;

export function parseOrderAnswer(raw: unknown): OrderAnswer {
  const r = isRecord(raw) ? raw : {};
  const out: OrderAnswer = { success: r.success !== false };
  for (const k of ['errorMsg', 'error', 'status'] as const) {
    const v = text(r[k]);
    if (v !== undefined) out[k] = v;
  }
  for (const k of ORDER_ID_FIELDS) {
    const v = idText(r[k]);
    if (v !== undefined) out[k] = v;
  }
  for (const k of ['makingAmount', 'making_amount', 'takingAmount', 'taking_amount'] as const) {
    const v = decimal(r[k]);
    if (v !== undefined) out[k] = v;
  }
  if (Array.isArray(r.tradeIDs)) out.tradeIDs = r.tradeIDs;
  return out;
}

/** A 2xx answer to an order that is not an order answer: it says neither that the order was taken nor that it was refused. */
export class UnreadableOrderAnswer extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'UnreadableOrderAnswer';
  }
}

/**
 * The answer to an order just sent, read strictly: `success` must be a
 * boolean when present and the ids texts, and an accepted answer must say
 * `success: true` or carry an order id. Anything else throws
 * `UnreadableOrderAnswer`, since the order may or may not be resting.
 */
export function readOrderAnswer(raw: unknown): OrderAnswer {
  if (!isRecord(raw)) throw new UnreadableOrderAnswer('order answer is not an object');
  if (raw.success !== undefined && typeof raw.success !== 'boolean') {
    throw new UnreadableOrderAnswer('order answer with a success that is not true or false');
  }
  const ids = ORDER_ID_FIELDS.map((k) => raw[k]).filter((v) => v !== undefined && v !== null);
  if (ids.some((v) => typeof v !== 'string')) throw new UnreadableOrderAnswer('order answer with an id that is not a text');
  const answer = parseOrderAnswer(raw);
  if (raw.success === false || raw.success === true) return answer;
  if (!orderAnswerId(answer)) throw new UnreadableOrderAnswer('order answer with neither success nor an order id');
  return answer;
}

/** The order's id: the first of its id fields that is present. */
export function orderAnswerId(a: OrderAnswer): string | undefined {
  return a.order_id ?? a.orderID ?? a.orderId ?? a.id;
}

/** The refusal text of a refused answer (`errorMsg`, else `error`, else the caller's own); null when accepted. */
export function orderRefusalText(a: OrderAnswer, fallback: string): string | null {
  if (a.success) return null;
  return a.errorMsg || a.error || fallback;
}

/** The answer of a cancellation: the ids cancelled and the refused ones with their reasons. */
export interface CancelAnswer {
  canceled?: string[];
  not_canceled?: Record<string, string>;
}

function reasonText(v: unknown): string {
  if (v == null) return '';
  if (typeof v === 'string') return v;
  if (typeof v === 'number' || typeof v === 'boolean') return String(v);
  return JSON.stringify(v);
}

export function parseCancelAnswer(raw: unknown): CancelAnswer {
  if (!isRecord(raw)) return {};
  const out: CancelAnswer = {};
  if (Array.isArray(raw.canceled)) out.canceled = raw.canceled.map(idText).filter((id): id is string => id !== undefined);
  if (isRecord(raw.not_canceled)) {
    out.not_canceled = Object.fromEntries(Object.entries(raw.not_canceled).map(([id, why]) => [id, reasonText(why)]));
  }
  return out;
}

/** One order read back by id; its amounts as the exchange's texts. */
export interface OrderById {
  status?: string;
  size_matched?: string;
  original_size?: string;
  size?: string;
}

/** The order itself, or the object holding it under `order`; null when there is none. */
export function parseOrderById(raw: unknown): OrderById | null {
  const o = isRecord(raw) && isRecord(raw.order) ? raw.order : raw;
  if (!isRecord(o)) return null;
  const out: OrderById = {};
  const status = text(o.status);
  if (status !== undefined) out.status = status;
  for (const k of ['size_matched', 'original_size', 'size'] as const) {
    const v = idText(o[k]);
    if (v !== undefined) out[k] = v;
  }
  return out;
}

/** An open-order row; rows without an id are of no use to anyone and are dropped. */
export function parseOpenOrderRow(raw: unknown): OpenOrderRow | null {
  if (!isRecord(raw)) return null;
  const id = idText(raw.id);
  if (id === undefined || id === '') return null;
  const row: OpenOrderRow = { id };
  for (const k of ['asset_id', 'token_id', 'side', 'status'] as const) {
    const v = idText(raw[k]);
    if (v !== undefined) row[k] = v;
  }
  for (const k of ['price', 'original_size', 'size', 'size_matched'] as const) {
    const v = decimal(raw[k]);
    if (v !== undefined) row[k] = v;
  }
  return row;
}

export function parseOpenOrderRows(list: readonly unknown[]): OpenOrderRow[] {
  return list.map(parseOpenOrderRow).filter((r): r is OpenOrderRow => r !== null);
}

/** A data-API activity or trade row, as far as it is read. */
export function parseDataApiTrade(raw: JsonRecord): DataApiTrade {
  const row: DataApiTrade = {};
  for (const k of ['type', 'side', 'transaction_hash', 'hash'] as const) {
    const v = text(raw[k]);
    if (v !== undefined) row[k] = v;
  }
  for (const k of ['asset', 'token_id'] as const) {
    const v = idText(raw[k]);
    if (v !== undefined) row[k] = v;
  }
  for (const k of ['timestamp', 'time', 'size', 'price'] as const) {
    const v = decimal(raw[k]);
    if (v !== undefined) row[k] = v;
  }
  if (typeof raw.taker === 'boolean') row.taker = raw.taker;
  return row;
}

/**
 * A data-API position row after `adaptCentralPosition`: the version-1 names
 * beside the version-2 ones. The markets page reads further fields of it.
 */
export type DataApiPosition = JsonRecord & {
  asset?: string;
  token_id?: string;
  size: number;
  avgPrice?: Decimal;
  avg_price?: Decimal;
};

export function parseDataApiPosition(raw: JsonRecord): DataApiPosition {
  const adapted = adaptCentralPosition(raw);
  const size = typeof adapted.size === 'number' ? adapted.size : 0;
  const out: DataApiPosition = { ...adapted, size };
  for (const k of ['asset', 'token_id'] as const) {
    const v = idText(adapted[k]);
    if (v === undefined) delete out[k];
    else out[k] = v;
  }
  for (const k of ['avgPrice', 'avg_price'] as const) {
    const v = decimal(adapted[k]);
    if (v === undefined) delete out[k];
    else out[k] = v;
  }
  return out;
}

/** A position as the vendor's server lists it. */
export interface CentralPosition {
  token_id: string;
  size?: Decimal;
  avg_price?: Decimal;
}

/** Anything but a list counts as no positions; rows without a token are dropped. */
export function parseCentralPositions(raw: unknown): CentralPosition[] {
  if (!Array.isArray(raw)) return [];
  const out: CentralPosition[] = [];
  for (const r of raw) {
    if (!isRecord(r)) continue;
    const token = idText(r.token_id) ?? idText(r.asset);
    if (!token) continue;
    const p: CentralPosition = { token_id: token };
    const size = decimal(r.size);
    const avg = decimal(r.avg_price);
    if (size !== undefined) p.size = size;
    if (avg !== undefined) p.avg_price = avg;
    out.push(p);
  }
  return out;
}

/**
 * The ladder's fills from activity or trade rows. Rows without an asset, with
 * a size that is not a positive number, a price that is not finite or a side
 * other than a buy or a sell are dropped.
 */
export function readFills(rows: readonly unknown[]): Fill[] {
  const fills: Fill[] = [];
  for (const raw of rows) {
    if (!isRecord(raw)) continue;
    const r = parseDataApiTrade(raw);
    const asset = r.asset ?? r.token_id;
    const side = (r.side ?? '').toUpperCase();
    const size = toNumber(r.size);
    const price = toNumber(r.price);
    if (!asset || !(size > 0) || !Number.isFinite(size) || !Number.isFinite(price)) continue;
    if (side !== 'BUY' && side !== 'SELL') continue;
    const t = toNumber(r.timestamp ?? r.time);
    const fill: Fill = { time: Number.isFinite(t) ? t : 0, asset, side, size, price };
    const hash = r.transaction_hash ?? r.hash;
    if (hash !== undefined) fill.hash = hash;
    if (r.taker !== undefined) fill.taker = r.taker;
    fills.push(fill);
  }
  return fills;
}

/** The text a nickname binding signs (EIP-191). */
export type BindMessage = string;

/** The nickname as bound: trimmed and cut to its first 32 characters; empty clears it. */
export function bindNicknameText(nickname: string): string {
  return Array.from(nickname.trim()).slice(0, 32).join('');
}

export function bindMessage(funder: string, nickname: string): BindMessage {
  return `Velatrix bind\nwallet: ${funder.toLowerCase()}\nnickname: ${bindNicknameText(nickname)}`;
}
