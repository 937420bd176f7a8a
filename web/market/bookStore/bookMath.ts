/**
 * The pure arithmetic of one token's book: sides from levels, best prices,
 * the crossed test, the last-price rule and the application of a batch of
 * normalised messages. No React and no I/O here.
 */
import { toNumber } from '@app/guards';
import type { MarketDataMessage, PriceLevel } from '@market/marketSocket';
import { SideDraft, type PriceMap } from './layeredSide';

export type { PriceMap } from './layeredSide';

export interface TradeMark {
  price: number;
  dir: 1 | -1 | 0;
}

/** The book fields of the store, the part a batch can change. */
export interface BookData {
  bids: PriceMap;
  asks: PriceMap;
  bestBid: number;
  bestAsk: number;
  lastTradePrice: number | null;
  volumeByPrice: PriceMap;
  tradeDirByPrice: ReadonlyMap<number, 1 | -1>;
  tradeHistory: readonly TradeMark[];
  tickSize: number;
}

export const DEFAULT_TICK = 0.01;
export const TRADE_HISTORY_MAX = 60;
const LAST_PRICE_BAND = 0.1;
const EPS = 1e-9;

export function emptyBook(): BookData {
  return {
    bids: new Map(),
    asks: new Map(),
    bestBid: 0,
    bestAsk: 1,
    lastTradePrice: null,
    volumeByPrice: new Map(),
    tradeDirByPrice: new Map(),
    tradeHistory: [],
    tickSize: DEFAULT_TICK,
  };
}

/** A side from the exchange's levels: those whose price parses and whose size is > 0. */
export function sideFromLevels(levels: readonly PriceLevel[] | undefined): Map<number, number> {
  const m = new Map<number, number>();
  for (const l of levels ?? []) {
    if (!l || typeof l !== 'object') continue;
    const price = toNumber(l.price);
    const size = toNumber(l.size);
    if (Number.isFinite(price) && size > 0) m.set(price, size);
  }
  return m;
}

export function levelsOf(side: PriceMap): PriceLevel[] {
  return [...side].map(([price, size]) => ({ price: String(price), size: String(size) }));
}

export function bestBidOf(bids: PriceMap): number {
  let best = 0;
  for (const p of bids.keys()) if (p > best) best = p;
  return best;
}

export function bestAskOf(asks: PriceMap): number {
  let best = Infinity;
  for (const p of asks.keys()) if (p < best) best = p;
  return best === Infinity ? 1 : best;
}

export interface TopOfBook {
  bid: number;
  ask: number;
  cruzado: boolean;
  vao: number;
  cotas: number;
}

const round = (v: number, places: number) => Number(v.toFixed(places));

export function topOfBook(bids: PriceMap, asks: PriceMap, best?: { bestBid: number; bestAsk: number }): TopOfBook {
  const bid = best ? best.bestBid : bestBidOf(bids);
  const ask = best ? best.bestAsk : bestAskOf(asks);
  const cruzado = bid > 0 && ask > 0 && ask <= bid;
  return {
    bid,
    ask,
    cruzado,
    vao: cruzado ? round(bid - ask, 6) : 0,
    cotas: cruzado ? round(Math.min(bids.get(bid) ?? 0, asks.get(ask) ?? 0), 4) : 0,
  };
}

export function roundToTick(price: number, tick: number): number {
  return round(Math.round(price / tick) * tick, 10);
}

/**
 * The last price a snapshot leaves: its own when it is a non-zero number
 * inside the band around the book, else the store's current one (resyncs
 * only), the mid price on the tick, the best ask, the best bid.
 */
export function lastPriceAfterSnapshot(
  snapshotPrice: unknown,
  bids: PriceMap,
  asks: PriceMap,
  tick: number,
  current: number | null,
  reason: 'inicial' | 'ressync',
): number {
  const p = toNumber(snapshotPrice);
  const both = bids.size > 0 && asks.size > 0;
  const bb = bestBidOf(bids);
  const ba = bestAskOf(asks);
  const inBand = !both || (p >= bb - LAST_PRICE_BAND - EPS && p <= ba + LAST_PRICE_BAND + EPS);
  if (Number.isFinite(p) && p !== 0 && inBand) return p;
  if (reason === 'ressync' && current != null) return current;
  if (both) return roundToTick((bb + ba) / 2, tick);
  if (asks.size > 0) return ba;
  if (bids.size > 0) return bb;
  return Number.isFinite(p) ? p : 0;
}

/** Price levels of the two maps whose sizes differ (a missing level counts as 0). */
export function countDifferences(a: PriceMap, b: PriceMap): number {
  let n = 0;
  for (const [p, s] of a) if (Math.abs(s - (b.get(p) ?? 0)) > EPS) n++;
  for (const [p, s] of b) if (!a.has(p) && Math.abs(s) > EPS) n++;
  return n;
}

export interface BatchResult {
  /** Only the fields that changed; unchanged ones keep their identity in the store. */
  patch: Partial<BookData>;
  trades: { price: number; size: number }[];
  errors: string[];
  /** A tick-size change emptied the sides. */
  tickChanged: boolean;
  hadSnapshot: boolean;
}

/**
 * Applies a batch in order to copies of what it touches; each changed map is
 * copied once, and a side's level changes go to a draft over the shared side.
 */
export function applyMarketBatch(book: BookData, messages: readonly MarketDataMessage[]): BatchResult {
  let bids: PriceMap = book.bids;
  let asks: PriceMap = book.asks;
  let bidDraft: SideDraft | null = null;
  let askDraft: SideDraft | null = null;
  let volume = book.volumeByPrice as Map<number, number>;
  let dirs = book.tradeDirByPrice as Map<number, 1 | -1>;
  let history: TradeMark[] | null = null;
  let ownBids = false;
  let ownAsks = false;
  let ownVolume = false;
  let ownDirs = false;
  let tick = book.tickSize;
  let last = book.lastTradePrice;
  let tickChanged = false;
  let hadSnapshot = false;
  const trades: { price: number; size: number }[] = [];
  const errors: string[] = [];

  // Best prices follow the deltas; a side is scanned again only when its best level goes.
  let bestBid = book.bestBid;
  let bestAsk = book.bestAsk;
  let rescanBids = false;
  let rescanAsks = false;
  const setLevel = (side: 'b' | 'a', l: PriceLevel) => {
    const price = toNumber(l?.price);
    const size = toNumber(l?.size);
    if (!Number.isFinite(price) || !Number.isFinite(size)) return;
    if (side === 'b') {
      ownBids = true;
      bidDraft ??= new SideDraft(bids);
      if (size > 0) {
        bidDraft.set(price, size);
        if (price > bestBid) bestBid = price;
      } else if (bidDraft.delete(price) && price === bestBid) rescanBids = true;
    } else {
      ownAsks = true;
      askDraft ??= new SideDraft(asks);
      if (size > 0) {
        askDraft.set(price, size);
        if (price < bestAsk || askDraft.size === 1) bestAsk = price;
      } else if (askDraft.delete(price) && price === bestAsk) rescanAsks = true;
    }
  };
  const replaced = (side: 'b' | 'a') => {
    if (side === 'b') rescanBids = true;
    else rescanAsks = true;
  };

  for (const m of messages) {
    switch (m.type) {
      case 'orderbook_update':
        if (m.snapshot) {
          hadSnapshot = true;
          if (Array.isArray(m.bids)) {
            bids = sideFromLevels(m.bids);
            bidDraft = null;
            ownBids = true;
            replaced('b');
          }
          if (Array.isArray(m.asks)) {
            asks = sideFromLevels(m.asks);
            askDraft = null;
            ownAsks = true;
            replaced('a');
          }
          const t = toNumber(m.tick_size);
          if (t > 0 && t !== tick) tick = t;
          if (last === null) {
            const p = toNumber(m.last_trade_price);
            if (p > 0) last = p;
          }
        } else {
          for (const l of m.bids ?? []) setLevel('b', l);
          for (const l of m.asks ?? []) setLevel('a', l);
        }
        break;
      case 'trade':
      case 'price_update': {
        const price = toNumber(m.price);
        if (!Number.isFinite(price)) break;
        const size = toNumber(m.size);
        const dir: 1 | -1 | 0 = last === null ? 0 : price > last ? 1 : price < last ? -1 : 0;
        if (size > 0) {
          if (!ownVolume) {
            volume = new Map(volume);
            ownVolume = true;
          }
          volume.set(price, (volume.get(price) ?? 0) + size);
          trades.push({ price, size });
        }
        if (dir !== 0) {
          if (!ownDirs) {
            dirs = new Map(dirs);
            ownDirs = true;
          }
          dirs.set(price, dir);
        }
        history ??= [...book.tradeHistory];
        history.push({ price, dir });
        last = price;
        break;
      }
      case 'tick_size_change': {
        const t = toNumber(m.tick_size);
        if (t > 0 && t !== tick) {
          tick = t;
          bids = new Map();
          asks = new Map();
          bidDraft = askDraft = null;
          ownBids = ownAsks = true;
          replaced('b');
          replaced('a');
          tickChanged = true;
        }
        break;
      }
      case 'error':
        errors.push(String(m.message ?? ''));
        break;
      default:
        break;
    }
  }

  // Set inside `setLevel`, which the compiler's narrowing does not follow.
  const drafts = [bidDraft, askDraft] as (SideDraft | null)[];
  if (drafts[0]) bids = drafts[0].publish();
  if (drafts[1]) asks = drafts[1].publish();
  const patch: Partial<BookData> = {};
  if (ownBids) {
    patch.bids = bids;
    patch.bestBid = rescanBids ? bestBidOf(bids) : bestBid;
  }
  if (ownAsks) {
    patch.asks = asks;
    patch.bestAsk = rescanAsks ? bestAskOf(asks) : bestAsk;
  }
  if (ownVolume) patch.volumeByPrice = volume;
  if (ownDirs) patch.tradeDirByPrice = dirs;
  if (history) patch.tradeHistory = history.length > TRADE_HISTORY_MAX ? history.slice(-TRADE_HISTORY_MAX) : history;
  if (tick !== book.tickSize) patch.tickSize = tick;
  if (last !== book.lastTradePrice) patch.lastTradePrice = last;
  return { patch, trades, errors, tickChanged, hadSnapshot };
}
