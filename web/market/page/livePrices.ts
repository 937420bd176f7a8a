/**
 * Live prices of the markets page: a window-wide store of the last price per
 * token with a one-second flash on each change, and the socket that feeds it
 * straight from the exchange's market channel.
 */
import { create } from 'zustand';
import { CLOB_MARKET_WS_URL } from '@app/endpoints';
import { isRecord } from '@app/guards';
import { DIRECT_KEEPALIVE, KEEPALIVE_MS, subscriptionFrame } from '../marketSocket';
import { realTimers, type Timers } from './search';

export type Flash = 'green' | 'red' | null;

export const FLASH_MS = 1_000;

interface LivePriceState {
  prices: Record<string, string>;
  flashes: Record<string, Flash>;
  setPrice: (tokenId: string, price: string) => void;
  reset: () => void;
}

const priceOf = (text: string | undefined): number => {
  if (text === undefined) return 0;
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : 0;
};

const flashTimers = new Map<string, ReturnType<typeof setTimeout>>();

export const livePriceStore = create<LivePriceState>()((set, get) => ({
  prices: {},
  flashes: {},
  setPrice: (tokenId, price) => {
    const next = Number.parseFloat(price);
    if (!Number.isFinite(next)) return;
    const old = priceOf(get().prices[tokenId]);
    const prices = { ...get().prices, [tokenId]: price };
    if (old === 0 || old === next) {
      set({ prices });
      return;
    }
    const flash: Flash = next > old ? 'green' : 'red';
    set({ prices, flashes: { ...get().flashes, [tokenId]: flash } });
    const previous = flashTimers.get(tokenId);
    if (previous) clearTimeout(previous);
    flashTimers.set(
      tokenId,
      setTimeout(() => {
        flashTimers.delete(tokenId);
        if (get().flashes[tokenId] === flash) set({ flashes: { ...get().flashes, [tokenId]: null } });
      }, FLASH_MS),
    );
  },
  reset: () => {
    for (const t of flashTimers.values()) clearTimeout(t);
    flashTimers.clear();
    set({ prices: {}, flashes: {} });
  },
}));

/** The stored price, else the catalogue's, else 0. */
export function shownPrice(stored: string | undefined, cataloguePrice: string | undefined): number {
  if (stored !== undefined) return priceOf(stored);
  return priceOf(cataloguePrice);
}

export function oddsText(price: number): string {
  return price > 0 && price <= 1 ? (1 / price).toFixed(2) : '—';
}

const textOf = (v: unknown) => (typeof v === 'string' || typeof v === 'number' ? String(v) : '');

/**
 * The prices of each price message of a frame: its top-level `asset_id` and
 * `price`, and for a "price_change" also each item of its `price_changes`
 * list (the form the exchange sends now) whose `asset_id` is a listed token.
 * Anything else is skipped.
 */
export function readLivePrices(text: string, listed?: ReadonlySet<string>): { assetId: string; price: string }[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  const out: { assetId: string; price: string }[] = [];
  for (const el of Array.isArray(parsed) ? parsed : [parsed]) {
    if (!isRecord(el) || (el.event_type !== 'price_change' && el.event_type !== 'last_trade_price')) continue;
    const id = textOf(el.asset_id);
    const p = textOf(el.price);
    if (id && p) out.push({ assetId: id, price: p });
    if (el.event_type !== 'price_change' || !Array.isArray(el.price_changes)) continue;
    for (const item of el.price_changes) {
      if (!isRecord(item)) continue;
      const itemId = textOf(item.asset_id);
      const itemPrice = textOf(item.price);
      if (itemId && itemPrice && (!listed || listed.has(itemId))) out.push({ assetId: itemId, price: itemPrice });
    }
  }
  return out;
}

export const reconnectDelay = (attempt: number, random: () => number = Math.random) =>
  Math.min(10_000, 500 * 2 ** attempt) + random() * 250;

export interface LiveSocketDeps {
  open: (url: string) => WebSocket;
  onPrice: (tokenId: string, price: string) => void;
  timers?: Timers;
  setInterval?: (run: () => void, ms: number) => unknown;
  clearInterval?: (h: unknown) => void;
  random?: () => number;
  url?: string;
}

/** One live-price socket on a fixed token list; reconnects until disposed. */
export class LivePriceSocket {
  private socket: WebSocket | null = null;
  private keepAlive: unknown = null;
  private retry: unknown = null;
  private attempts = 0;
  private disposed = false;
  private readonly timers: Timers;
  private readonly listed: ReadonlySet<string>;

  constructor(
    readonly tokens: readonly string[],
    private readonly deps: LiveSocketDeps,
  ) {
    this.timers = deps.timers ?? realTimers;
    this.listed = new Set(tokens);
    this.connect();
  }

  private connect(): void {
    if (this.disposed) return;
    const ws = this.deps.open(this.deps.url ?? CLOB_MARKET_WS_URL);
    this.socket = ws;
    ws.onopen = () => {
      if (this.socket !== ws) return;
      this.attempts = 0;
      ws.send(subscriptionFrame([...this.tokens]));
      const every = this.deps.setInterval ?? ((run, ms) => setInterval(run, ms));
      this.keepAlive = every(() => {
        if (ws.readyState === WebSocket.OPEN) ws.send(DIRECT_KEEPALIVE);
      }, KEEPALIVE_MS);
    };
    ws.onmessage = (ev: MessageEvent) => {
      if (typeof ev.data !== 'string') return;
      for (const { assetId, price } of readLivePrices(ev.data, this.listed)) this.deps.onPrice(assetId, price);
    };
    ws.onclose = () => {
      if (this.socket !== ws) return;
      this.stopKeepAlive();
      this.socket = null;
      if (this.disposed) return;
      const delay = reconnectDelay(this.attempts++, this.deps.random);
      this.retry = this.timers.setTimeout(() => {
        this.retry = null;
        this.connect();
      }, delay);
    };
  }

  private stopKeepAlive(): void {
    if (this.keepAlive === null) return;
    (this.deps.clearInterval ?? ((h) => clearInterval(h as ReturnType<typeof setInterval>)))(this.keepAlive);
    this.keepAlive = null;
  }

  dispose(): void {
    this.disposed = true;
    this.stopKeepAlive();
    if (this.retry !== null) this.timers.clearTimeout(this.retry);
    this.retry = null;
    const ws = this.socket;
    this.socket = null;
    if (ws) {
      ws.onopen = ws.onmessage = ws.onclose = null;
      ws.close();
    }
  }
}

const sameList = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((t, i) => t === b[i]);

/**
 * Keeps one socket for the shown list's tokens. An unchanged token list keeps
 * its socket: a new one would only drop prices already streaming.
 */
export class LivePriceFeed {
  private current: LivePriceSocket | null = null;

  constructor(private readonly deps: LiveSocketDeps) {}

  follow(tokens: readonly string[]): void {
    if (this.current && sameList(this.current.tokens, tokens)) return;
    this.current?.dispose();
    this.current = tokens.length ? new LivePriceSocket([...tokens], this.deps) : null;
  }

  stop(): void {
    this.current?.dispose();
    this.current = null;
  }
}
