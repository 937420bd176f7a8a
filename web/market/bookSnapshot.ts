import { shellInvoke } from '@app/shell';
import { currentApiBase } from '@app/serverChoice';
import { dataRoute } from '@app/dataRoute';
import { centralPaths } from '@app/apiPaths';
import { HttpError } from '@app/httpError';
import { isRecord } from '@app/guards';
import { requestJson, type RequestFailure } from '@app/requestJson';
import { noteMarketVersion } from '@account/marketVersionHints';

/** One price level as the exchange gives it: decimal texts. */
export interface PriceLevel {
  price: string;
  size: string;
}

/**
 * The levels of a list as the exchange or central sends them: entries whose
 * price and size are decimal texts or numbers, as texts; anything else is
 * dropped (it could never lay a level).
 */
export function readLevels(list: readonly unknown[]): PriceLevel[] {
  const out: PriceLevel[] = [];
  for (const l of list) {
    if (!isRecord(l)) continue;
    const { price, size } = l;
    if ((typeof price !== 'string' && typeof price !== 'number') || (typeof size !== 'string' && typeof size !== 'number'))
      continue;
    out.push({ price: String(price), size: String(size) });
  }
  return out;
}

/** A full book of one token. */
export interface BookSnapshot {
  bids: PriceLevel[];
  asks: PriceLevel[];
  last_trade_price: string;
  tick_size: string;
  /** The exchange's time of the book in milliseconds (direct route, when it gives one). */
  timestamp?: number;
  /** The market's exchange version, when the answer names one ("v2" on the exchange's version-2 markets). */
  version?: string;
}

// One error class for every exchange failure, so callers can test for it whatever raised it.
export { HttpError };

/** Why `bookFoto` failed: the status before the refusal's first bar, and the rest. */
export interface BookFotoFailure {
  status: number;
  motivo: string;
}

export function bookFotoFailure(err: unknown): BookFotoFailure {
  const hasMessage = typeof err === 'object' && err !== null && 'message' in err;
  const t = hasMessage ? String(err.message) : String(err);
  const n = t.indexOf('|');
  if (n > 0) {
    const status = Number(t.slice(0, n));
    return { status: Number.isFinite(status) ? status : 0, motivo: t.slice(n + 1) };
  }
  return { status: 0, motivo: t };
}

/** The native snapshot command: its reply is the exchange's body text, unparsed. */
export async function bookFoto(token: string): Promise<unknown> {
  try {
    const text = await shellInvoke<string>('book_foto', { token });
    return JSON.parse(text);
  } catch (err) {
    throw bookFotoFailure(err);
  }
}

export function normalizeBookSnapshot(answer: unknown, withTimestamp: boolean): BookSnapshot {
  const v = isRecord(answer) ? answer : {};
  const snap: BookSnapshot = {
    bids: Array.isArray(v.bids) ? readLevels(v.bids) : [],
    asks: Array.isArray(v.asks) ? readLevels(v.asks) : [],
    last_trade_price: v.last_trade_price != null ? String(v.last_trade_price) : '0',
    tick_size: v.tick_size != null ? String(v.tick_size) : '0.01',
  };
  if (withTimestamp && v.timestamp != null && v.timestamp !== '') {
    const ts = Number(v.timestamp);
    if (Number.isFinite(ts)) snap.timestamp = ts;
  }
  if (typeof v.version === 'string' && v.version.trim() !== '') snap.version = v.version.trim();
  return snap;
}

/** The snapshot, after telling signing the version the answer names for its market (the exchange's market record names none). */
function noted(token: string, snap: BookSnapshot, answer: unknown): BookSnapshot {
  noteMarketVersion(token, 'livro', snap.version, isRecord(answer) ? answer.market : undefined);
  return snap;
}

function indirectFailure(f: RequestFailure): HttpError {
  if (f.kind === 'status') return new HttpError(f.status, `book snapshot ${f.status}`);
  // No answer, or one that is not JSON: no status the caller could act on.
  return new HttpError(0, f.message);
}

/**
 * The book of one token by the data route: the native command on the direct
 * route, the server in force on the indirect one.
 */
export async function bookSnapshot(token: string, fresh = false): Promise<BookSnapshot> {
  if (dataRoute() === 'direct') {
    let answer: unknown;
    try {
      answer = await bookFoto(token);
    } catch (err) {
      const f = err as Partial<BookFotoFailure>;
      const status = typeof f.status === 'number' && f.status !== 0 ? f.status : 0;
      throw new HttpError(status, f.motivo || String(err));
    }
    return noted(token, normalizeBookSnapshot(answer, true), answer);
  }
  let raw: unknown;
  const { data } = await requestJson(
    currentApiBase() + centralPaths.orderBook(token, fresh),
    {},
    {
      parse: (answer) => normalizeBookSnapshot((raw = answer), false),
      fail: indirectFailure,
    },
  );
  return noted(token, data, raw);
}
