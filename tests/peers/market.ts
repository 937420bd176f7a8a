import type { Peers } from './peers';
import type { PeerSocket } from './peerSocket';

export interface Level {
  price: string;
  size: string;
}

/** The peers' own book of one token, the truth that snapshots and frames come from. */
export interface PeerBook {
  market: string;
  bids: Map<string, string>;
  asks: Map<string, string>;
  tick_size: string;
  last_trade_price: string;
  timestamp: number;
}

export interface BookInit {
  bids?: Level[];
  asks?: Level[];
  tick_size?: string;
  last_trade_price?: string;
}

export type Side = 'BUY' | 'SELL';

const levels = (m: Map<string, string>, desc: boolean): Level[] =>
  [...m.entries()]
    .map(([price, size]) => ({ price, size }))
    .sort((a, b) => (desc ? Number(b.price) - Number(a.price) : Number(a.price) - Number(b.price)));

/**
 * The market side of the peers: the books, and frames pushed to every socket
 * that follows a token on either route (the exchange's market channel and
 * central's order-book socket), each in its own wire form.
 */
export class PeerMarket {
  readonly books = new Map<string, PeerBook>();
  /** Send each token's book when a market-channel socket subscribes, as the exchange does. */
  bookOnSubscribe = true;
  /** Send the book in the first frame of central's order-book socket. */
  bookOnCentralOpen = true;
  private clock = Date.now();

  constructor(private readonly peers: Peers) {}

  /** Strictly increasing exchange timestamps in milliseconds. */
  nextTimestamp(): number {
    this.clock = Math.max(this.clock + 1, Date.now());
    return this.clock;
  }

  setBook(token: string, init: BookInit): PeerBook {
    const book: PeerBook = {
      market: `0x${'ab'.repeat(32)}`,
      bids: new Map((init.bids ?? []).map((l) => [l.price, l.size])),
      asks: new Map((init.asks ?? []).map((l) => [l.price, l.size])),
      tick_size: init.tick_size ?? '0.01',
      last_trade_price: init.last_trade_price ?? '0.5',
      timestamp: this.nextTimestamp(),
    };
    this.books.set(token, book);
    return book;
  }

  /** The exchange's REST `/book` answer. */
  restBook(token: string): Record<string, unknown> | null {
    const b = this.books.get(token);
    if (!b) return null;
    // The exchange's own record of the market, when the account peer holds one: its condition id, and its version on version 2.
    const listed = this.peers.state.account?.markets.get(token);
    return {
      market: listed?.condition_id ?? b.market,
      ...(listed?.v === 'v2' ? { version: 'v2' } : {}),
      asset_id: token,
      timestamp: String(b.timestamp),
      hash: `0x${b.timestamp.toString(16)}`,
      bids: levels(b.bids, false),
      asks: levels(b.asks, true),
      min_order_size: '5',
      tick_size: b.tick_size,
      neg_risk: false,
      last_trade_price: b.last_trade_price,
    };
  }

  /** The book as central serves it: a `BookSnapshot`. */
  centralBook(token: string): Record<string, unknown> | null {
    const b = this.books.get(token);
    if (!b) return null;
    return {
      bids: levels(b.bids, false),
      asks: levels(b.asks, true),
      last_trade_price: b.last_trade_price,
      tick_size: b.tick_size,
    };
  }

  bookFrame(token: string): Record<string, unknown> {
    const b = this.books.get(token)!;
    return {
      event_type: 'book',
      asset_id: token,
      market: b.market,
      bids: levels(b.bids, false),
      asks: levels(b.asks, true),
      tick_size: b.tick_size,
      last_trade_price: b.last_trade_price,
      timestamp: String(b.timestamp),
      hash: `0x${b.timestamp.toString(16)}`,
    };
  }

  private centralBookEvent(token: string): Record<string, unknown> {
    return {
      type: 'orderbook_update',
      snapshot: true,
      ...this.centralBook(token),
    };
  }

  channelSockets(token: string): PeerSocket[] {
    return this.peers.openSockets('clobWs', '/ws/market').filter((s) => s.tokens.has(token));
  }

  centralSockets(token: string): PeerSocket[] {
    return this.peers.openSockets('central', '/ws/orderbook').filter((s) => s.tokens.has(token));
  }

  private send(token: string, channelFrame: unknown, centralEvents: unknown[]): void {
    for (const s of this.channelSockets(token)) s.push(channelFrame);
    if (centralEvents.length) for (const s of this.centralSockets(token)) s.push({ events: centralEvents });
  }

  /** Replaces the book and pushes it as a "book" message. */
  pushBook(token: string, init?: BookInit): void {
    if (init) this.setBook(token, init);
    else this.books.get(token)!.timestamp = this.nextTimestamp();
    this.send(token, this.bookFrame(token), [this.centralBookEvent(token)]);
  }

  /** Applies level changes (size "0" removes) and pushes one "price_change" message. */
  pushPriceChange(token: string, changes: { price: string; size: string; side: Side }[]): void {
    const b = this.books.get(token)!;
    b.timestamp = this.nextTimestamp();
    for (const c of changes) {
      const side = c.side === 'BUY' ? b.bids : b.asks;
      if (Number(c.size) === 0) side.delete(c.price);
      else side.set(c.price, c.size);
    }
    const best = (m: Map<string, string>, desc: boolean) => levels(m, desc).at(-1)?.price ?? '0';
    const frame = {
      market: b.market,
      price_changes: changes.map((c) => ({
        asset_id: token,
        price: c.price,
        size: c.size,
        side: c.side,
        hash: `0x${b.timestamp.toString(16)}`,
        best_bid: best(b.bids, false),
        best_ask: best(b.asks, true),
      })),
      timestamp: String(b.timestamp),
      event_type: 'price_change',
    };
    const bids = changes.filter((c) => c.side === 'BUY').map(({ price, size }) => ({ price, size }));
    const asks = changes.filter((c) => c.side === 'SELL').map(({ price, size }) => ({ price, size }));
    this.send(token, frame, [{ type: 'orderbook_update', bids, asks }]);
  }

  /** A trade; the vendor's socket carries it as a record of `vendorType` ("trade" unless told). */
  pushTrade(
    token: string,
    trade: { price: string; size: string; side: Side },
    vendorType: 'trade' | 'price_update' | 'last_trade_price' = 'trade',
  ): void {
    const b = this.books.get(token)!;
    b.timestamp = this.nextTimestamp();
    b.last_trade_price = trade.price;
    const frame = {
      asset_id: token,
      event_type: 'last_trade_price',
      fee_rate_bps: '0',
      market: b.market,
      price: trade.price,
      side: trade.side,
      size: trade.size,
      timestamp: String(b.timestamp),
    };
    this.send(token, frame, [{ type: vendorType, ...trade }]);
  }

  /** A tick-size change; the exchange's book keeps its levels. */
  pushTickSizeChange(token: string, newTick: string): void {
    const b = this.books.get(token)!;
    const old = b.tick_size;
    b.tick_size = newTick;
    b.timestamp = this.nextTimestamp();
    const frame = {
      event_type: 'tick_size_change',
      asset_id: token,
      market: b.market,
      old_tick_size: old,
      new_tick_size: newTick,
      timestamp: String(b.timestamp),
    };
    this.send(token, frame, [{ type: 'tick_size_change', tick_size: newTick }]);
  }

  /** Any frame text or object, to the sockets following `token` on the market channel. */
  pushRaw(token: string, frame: unknown): void {
    for (const s of this.channelSockets(token)) s.push(frame);
  }
}
