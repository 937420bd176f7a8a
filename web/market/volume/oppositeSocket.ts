/**
 * A second market socket that listens only to the opposite token's trades,
 * turned into this token's prices. It retries until closed by `fechar` and
 * has no silence detection of its own.
 */
import { dataRoute, type Route } from '@app/dataRoute';
import { cutId, logDiag, type DiagTag } from '@app/diag';
import { isRecord } from '@app/guards';
import {
  DIRECT_KEEPALIVE,
  KEEPALIVE_MS,
  marketSocketUrl,
  openSocket,
  readMarketFrame,
  subscriptionFrame,
} from '@market/marketSocket';
import type { BookSocket } from '@market/bookStore/store';
import './diagTags';

export interface OppositeTrade {
  preco: number;
  size: number;
}

export interface OppositeSocketDeps {
  route(): Route;
  open(url: string, tokens: string[]): BookSocket;
  log(tag: DiagTag, data?: unknown): void;
  keepAliveMs: number;
  /** Waits before the first, second, third and every further retry. */
  retryMs: readonly number[];
}

const defaultDeps: OppositeSocketDeps = {
  route: dataRoute,
  open: (url, tokens) => openSocket(url, tokens),
  log: logDiag,
  keepAliveMs: KEEPALIVE_MS,
  retryMs: [1_000, 2_000, 5_000, 10_000],
};

const OPEN = 1;
const TRADE_TYPES = new Set(['trade', 'price_update', 'last_trade_price']);
const round6 = (x: number) => Math.round(x * 1e6) / 1e6;

export function oppositeVolumeSocket(
  oppositeTokenId: string,
  onTrade: (t: OppositeTrade) => void,
  overrides: Partial<OppositeSocketDeps> = {},
): { fechar(): void } {
  if (!oppositeTokenId) return { fechar: () => {} };
  const deps = { ...defaultDeps, ...overrides };
  let closed = false;
  let ws: BookSocket | null = null;
  let attempt = 0;
  let retry: ReturnType<typeof setTimeout> | null = null;
  let keepAlive: ReturnType<typeof setInterval> | null = null;
  let firstLogged = false;

  const stopKeepAlive = () => {
    if (keepAlive) clearInterval(keepAlive);
    keepAlive = null;
  };

  function scheduleRetry() {
    if (closed || retry) return;
    const wait = deps.retryMs[Math.min(attempt, deps.retryMs.length - 1)];
    attempt += 1;
    retry = setTimeout(() => {
      retry = null;
      open();
    }, wait);
  }

  function open() {
    if (closed) return;
    const route = deps.route() === 'indirect' ? 'indirect' : 'direct';
    let socket: BookSocket;
    try {
      socket = deps.open(marketSocketUrl(route, oppositeTokenId), [oppositeTokenId]);
    } catch {
      scheduleRetry();
      return;
    }
    ws = socket;
    const send = (text: string) => {
      try {
        socket.send(text);
      } catch {
        // the close handler takes over
      }
    };
    socket.onopen = () => {
      if (closed || ws !== socket) return;
      attempt = 0;
      deps.log('vol.oposto.aberto', { token: cutId(oppositeTokenId), transporte: route === 'direct' ? 'direto' : 'vps' });
      if (route !== 'direct') return;
      send(subscriptionFrame([oppositeTokenId]));
      stopKeepAlive();
      keepAlive = setInterval(() => {
        if (socket.readyState === OPEN) send(DIRECT_KEEPALIVE);
      }, deps.keepAliveMs);
    };
    socket.onmessage = (ev) => {
      if (closed || ws !== socket) return;
      // Central's events may carry types the book's reader does not name, so each record is checked here.
      for (const m of readMarketFrame(String(ev.data), route, oppositeTokenId) as unknown[]) {
        if (!isRecord(m) || typeof m.type !== 'string' || !TRADE_TYPES.has(m.type)) continue;
        const price = Number(m.price);
        const size = m.size == null || m.size === '' ? 0 : Number(m.size);
        if (!(price > 0 && price < 1) || !(size > 0) || !Number.isFinite(size)) continue;
        const trade = { preco: round6(1 - price), size };
        if (!firstLogged) {
          firstLogged = true;
          deps.log('vol.oposto', trade);
        }
        onTrade(trade);
      }
    };
    socket.onerror = () => {
      try {
        socket.close();
      } catch {
        // already closed
      }
    };
    socket.onclose = () => {
      if (ws !== socket) return;
      stopKeepAlive();
      ws = null;
      scheduleRetry();
    };
  }

  open();

  return {
    fechar() {
      closed = true;
      if (retry) clearTimeout(retry);
      retry = null;
      stopKeepAlive();
      const socket = ws;
      ws = null;
      if (socket) {
        socket.onopen = socket.onmessage = socket.onclose = socket.onerror = null;
        try {
          socket.close();
        } catch {
          // already closed
        }
      }
    },
  };
}
