import { CLOB_MARKET_WS_URL } from '@app/endpoints';
import { isRecord } from '@app/guards';
import { currentWsBase } from '@app/serverChoice';
import { centralPaths } from '@app/apiPaths';
import type { Route } from '@app/dataRoute';
import { readLevels, type PriceLevel } from '@market/bookSnapshot';

export type { PriceLevel };

/** One normalised market-data message. `timestamp` is the exchange's, on the direct route. */
export type MarketDataMessage =
  | {
      type: 'orderbook_update';
      snapshot?: true;
      bids?: PriceLevel[];
      asks?: PriceLevel[];
      tick_size?: string;
      last_trade_price?: string;
      timestamp?: number;
    }
  | { type: 'trade' | 'price_update'; price: string; size: string | null; side: unknown; timestamp?: number }
  /** The vendor's socket only; read by the opposite token's volume socket alone. */
  | { type: 'last_trade_price'; price: string; size: string | null; side: unknown }
  | { type: 'tick_size_change'; tick_size: string; timestamp?: number }
  | { type: 'error'; message: string };

export const KEEPALIVE_MS = 10_000;
export const DIRECT_KEEPALIVE = 'PING';
export const INDIRECT_KEEPALIVE = JSON.stringify({ action: 'ping' });

/** Opens a plain websocket; the subscription and the keep-alive belong to the reader. */
export function openSocket(url: string, _tokens: string[]): WebSocket {
  return new WebSocket(url);
}

/** The market socket's address on a route. */
export function marketSocketUrl(route: Route, tokenId: string): string {
  return route === 'direct' ? CLOB_MARKET_WS_URL : currentWsBase() + centralPaths.wsOrderbook(tokenId);
}

/** The direct route's first frame. */
export function subscriptionFrame(tokens: string[]): string {
  return JSON.stringify({ assets_ids: tokens.map(String), type: 'market' });
}

type Obj = Record<string, unknown>;
const present = (v: unknown) => v !== undefined && v !== null;
const idOf = (o: Obj) => (present(o.asset_id) ? o.asset_id : o.asset);
const otherToken = (o: Obj, tokenId: string) => {
  const id = idOf(o);
  return present(id) && String(id) !== tokenId;
};

function withTimestamp<T extends object>(record: T, el: Obj): T & { timestamp?: number } {
  if (!present(el.timestamp) || el.timestamp === '') return record;
  const ts = Number(el.timestamp);
  return Number.isFinite(ts) ? { ...record, timestamp: ts } : record;
}

/** Turns one parsed exchange frame (an object or a list) into this token's messages. */
export function normalizeMarketMessage(message: unknown, tokenId: string): MarketDataMessage[] {
  const out: MarketDataMessage[] = [];
  for (const el of Array.isArray(message) ? message : [message]) {
    if (!isRecord(el) || otherToken(el, tokenId)) continue;
    switch (el.event_type) {
      case 'book': {
        const rec: MarketDataMessage = { type: 'orderbook_update', snapshot: true };
        if (Array.isArray(el.bids)) rec.bids = readLevels(el.bids);
        if (Array.isArray(el.asks)) rec.asks = readLevels(el.asks);
        if (present(el.tick_size)) rec.tick_size = String(el.tick_size);
        if (present(el.last_trade_price)) rec.last_trade_price = String(el.last_trade_price);
        out.push(withTimestamp(rec, el));
        break;
      }
      case 'price_change': {
        const items = present(el.price_changes) ? el.price_changes : el.changes;
        const bids: PriceLevel[] = [];
        const asks: PriceLevel[] = [];
        for (const item of Array.isArray(items) ? items : []) {
          if (!isRecord(item) || otherToken(item, tokenId)) continue;
          if (!present(item.side) || item.side === '' || !present(item.price) || !present(item.size)) continue;
          const level = { price: String(item.price), size: String(item.size) };
          if (item.side === 'BUY') bids.push(level);
          else if (item.side === 'SELL') asks.push(level);
        }
        if (bids.length || asks.length) out.push(withTimestamp({ type: 'orderbook_update', bids, asks }, el));
        break;
      }
      case 'last_trade_price':
        out.push(
          withTimestamp(
            { type: 'trade', price: String(el.price), size: present(el.size) ? String(el.size) : null, side: el.side },
            el,
          ),
        );
        break;
      case 'tick_size_change': {
        const tick = present(el.new_tick_size) ? el.new_tick_size : el.tick_size;
        if (present(tick)) out.push(withTimestamp({ type: 'tick_size_change', tick_size: String(tick) }, el));
        break;
      }
      default:
        break;
    }
  }
  return out;
}

const decimalText = (v: unknown): string | undefined =>
  typeof v === 'string' ? v : typeof v === 'number' ? String(v) : undefined;

/**
 * One record of central's frame, already normalised by central: checked
 * field by field so that nothing but a `MarketDataMessage` reaches the book.
 * A record of an unknown type, or one whose price or tick is not a decimal,
 * could change nothing and is dropped.
 */
export function readCentralEvent(v: unknown): MarketDataMessage | null {
  if (!isRecord(v)) return null;
  switch (v.type) {
    case 'orderbook_update': {
      const rec: MarketDataMessage = { type: 'orderbook_update' };
      if (v.snapshot) rec.snapshot = true;
      if (Array.isArray(v.bids)) rec.bids = readLevels(v.bids);
      if (Array.isArray(v.asks)) rec.asks = readLevels(v.asks);
      const tick = decimalText(v.tick_size);
      if (tick !== undefined) rec.tick_size = tick;
      const last = decimalText(v.last_trade_price);
      if (last !== undefined) rec.last_trade_price = last;
      return rec;
    }
    case 'trade':
    case 'price_update':
    case 'last_trade_price': {
      const price = decimalText(v.price);
      if (price === undefined) return null;
      return { type: v.type, price, size: decimalText(v.size) ?? null, side: v.side };
    }
    case 'tick_size_change': {
      const tick = decimalText(v.tick_size);
      return tick === undefined ? null : { type: 'tick_size_change', tick_size: tick };
    }
    case 'error':
      return { type: 'error', message: String(v.message ?? '') };
    default:
      return null;
  }
}

/** Reads one received frame; what does not parse (among it "PONG") yields nothing. */
export function readMarketFrame(text: string, route: Route, tokenId: string): MarketDataMessage[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  if (route === 'direct') return normalizeMarketMessage(parsed, tokenId);
  const events = isRecord(parsed) ? parsed.events : undefined;
  if (!Array.isArray(events)) return [];
  const out: MarketDataMessage[] = [];
  for (const ev of events) {
    const rec = readCentralEvent(ev);
    if (rec) out.push(rec);
  }
  return out;
}
