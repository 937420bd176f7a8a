import { CLOB_MARKET_WS_URL } from '@app/endpoints';
import { isRecord } from '@app/guards';
import { currentWsBase } from '@app/serverChoice';
import { centralPaths } from '@app/apiPaths';
import type { Route } from '@app/dataRoute';
import type { PriceLevel } from '@market/bookSnapshot';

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
        if (Array.isArray(el.bids)) rec.bids = [...(el.bids as PriceLevel[])];
        if (Array.isArray(el.asks)) rec.asks = [...(el.asks as PriceLevel[])];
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
  return Array.isArray(events) ? (events as MarketDataMessage[]) : [];
}
