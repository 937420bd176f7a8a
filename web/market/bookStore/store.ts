/**
 * The live book of one token in one window: its own market socket, a REST
 * snapshot laid under the stream, and the cures for crossed books, silent
 * sockets and dropped connections. Every asynchronous continuation checks the
 * window-wide epoch (advanced by every connect and disconnect) and, for
 * snapshots, the snapshot generation, so late answers never reach the state.
 */
import { errorText, toNumber } from '@app/guards';
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import type { DiagTag } from '@app/diag';
import type { Route } from '@app/dataRoute';
import type { BookSnapshot } from '@market/bookSnapshot';
import {
  DIRECT_KEEPALIVE,
  INDIRECT_KEEPALIVE,
  readMarketFrame,
  subscriptionFrame,
  type MarketDataMessage,
} from '@market/marketSocket';
import {
  DEFAULT_TICK,
  applyMarketBatch,
  bestAskOf,
  bestBidOf,
  countDifferences,
  emptyBook,
  lastPriceAfterSnapshot,
  levelsOf,
  sideFromLevels,
  topOfBook,
  type BookData,
} from './bookMath';
import { BOOK_TIMING, type BookTiming } from './timing';
import { noVolume, type BookVolume, type BookVolumeFactory } from './volume';
import './diagTags';

export type BookStatus = 'offline' | 'connecting' | 'live' | 'resync';

/** The notification function of the window, as `connect` is given it. */
export type BookToast = (t: { title?: string; description?: string; variant?: 'default' | 'destructive' }) => unknown;

/**
 * A handler the store sets and the socket calls with its own event. Declared
 * in method form, whose parameter is compared both ways, so a real WebSocket,
 * whose handlers take the fuller DOM events, is a `BookSocket` as it stands:
 * the store reads only the fields named here.
 */
type SocketHandler<E> = { handle(ev: E): void }['handle'];

/** What the store needs of a websocket. */
export interface BookSocket {
  readonly readyState: number;
  send(data: string): void;
  close(code?: number, reason?: string): void;
  onopen: SocketHandler<unknown> | null;
  onmessage: SocketHandler<{ data: unknown }> | null;
  onclose: SocketHandler<{ code: number; reason: string; wasClean: boolean }> | null;
  onerror: SocketHandler<unknown> | null;
}

export interface BookTexts {
  conectado: string;
  conectadoAjuda: string;
  desconectado: string;
  desconectadoAjuda: string;
  avisoDoMercado: string;
}

export interface BookState extends BookData {
  isConnected: boolean;
  bookStatus: BookStatus;
  cruzadoNaFonte: boolean;
  ws: BookSocket | null;
  selectedSize: number;
  connect(tokenId: string, toast?: BookToast): void;
  disconnect(): void;
  setSelectedSize(size: number): void;
  ressincronizar(): void;
  conferirBook(): void;
  carregarVolumeHistorico(conditionId: string, oppositeTokenId: string): void;
  somarVolumeOposto(price: number, size: number): void;
}

export interface BookTrade {
  preco: number;
  size: number;
  t: number;
}

export interface BookStoreDeps {
  bookSnapshot(tokenId: string, fresh: boolean): Promise<BookSnapshot>;
  openSocket(url: string, tokens: string[]): BookSocket;
  socketUrl(route: Route, tokenId: string): string;
  dataRoute(): Route;
  logDiag(tag: DiagTag, data?: unknown): void;
  texts(): BookTexts;
  /** The ladder's first stake, read once when the store is created. */
  initialSelectedSize(): number;
  volume?: BookVolumeFactory;
  timing?: Partial<BookTiming>;
  now?: () => number;
  random?: () => number;
  consoleError?: (...args: unknown[]) => void;
}

export interface BookStore {
  useBookStore: UseBoundStore<StoreApi<BookState>>;
  onBookTrade(listener: (t: BookTrade) => void): () => void;
  bookEventCounters(): { eventos: number; ultimoHaMs: number };
}

const OPEN = 1;
const CONNECTING = 0;

const errText = (e: unknown, max: number) => errorText(e).slice(0, max);

interface Watchdog {
  mudoDesde: number | null;
  ultimaLinhaEm: number;
}

/** What lives for one connect. */
interface Epoch {
  id: number;
  token: string;
  route: Route;
  toast: BookToast | undefined;
  ws: BookSocket | null;
  snapshotInFlight: boolean;
  buffer: MarketDataMessage[];
  generation: number;
  lastSnapshotAt: number;
  lastResyncStart: number | null;
  verifyInFlight: boolean;
  /** Messages applied while a verification is in flight, replayed on top of its answer. */
  duringVerify: MarketDataMessage[];
  lastConferirAt: number | null;
  attempt: number;
  openedBefore: boolean;
  toastShown: boolean;
  crossedAfterLastBatch: boolean;
  watchdog: Watchdog;
  lastCureAt: number | null;
  lastVolumeSaveAt: number;
}

export function createBookStore(deps: BookStoreDeps): BookStore {
  const T: BookTiming = { ...BOOK_TIMING, ...deps.timing };
  const now = deps.now ?? (() => Date.now());
  const random = deps.random ?? Math.random;
  // Made below, once the state exists to lend it.
  // eslint-disable-next-line prefer-const -- assigned once, after the state it reads exists
  let volume: BookVolume;
  const consoleError = deps.consoleError ?? ((...a: unknown[]) => console.error(...a));
  const log = deps.logDiag;

  let epochNo = 0;
  let E: Epoch | null = null;
  let eventos = 0;
  let lastBatchAt: number | null = null;
  const tradeListeners = new Set<(t: BookTrade) => void>();
  const timers = {
    reconnect: null as ReturnType<typeof setTimeout> | null,
    resync: null as ReturnType<typeof setTimeout> | null,
    keepAlive: null as ReturnType<typeof setInterval> | null,
    watchdog: null as ReturnType<typeof setInterval> | null,
    verify: null as ReturnType<typeof setInterval> | null,
  };
  let resyncForced = false;
  let conferirTimer: ReturnType<typeof setTimeout> | null = null;

  const live = (e: Epoch | null): e is Epoch => e != null && e === E && e.id === epochNo;
  const transporte = (e: Epoch) => (e.route === 'direct' ? 'direto' : 'vps');
  const freshWatchdog = (): Watchdog => ({ mudoDesde: null, ultimaLinhaEm: 0 });

  function stopSocketTimers() {
    if (timers.keepAlive) clearInterval(timers.keepAlive);
    if (timers.watchdog) clearInterval(timers.watchdog);
    timers.keepAlive = timers.watchdog = null;
  }

  function stopAllTimers() {
    stopSocketTimers();
    if (timers.reconnect) clearTimeout(timers.reconnect);
    if (timers.resync) clearTimeout(timers.resync);
    if (timers.verify) clearInterval(timers.verify);
    if (conferirTimer) clearTimeout(conferirTimer);
    timers.reconnect = timers.resync = timers.verify = conferirTimer = null;
    resyncForced = false;
  }

  const useBookStore = create<BookState>()((set, get) => {
    // ---- batches ----------------------------------------------------------

    function applyNow(e: Epoch, messages: MarketDataMessage[]) {
      if (messages.length === 0) return;
      eventos += messages.length;
      lastBatchAt = now();
      if (e.verifyInFlight) e.duringVerify.push(...messages);
      const state = get();
      const r = applyMarketBatch(state, messages);
      set(r.patch);
      const t = now() / 1000;
      for (const tr of r.trades) {
        for (const l of [...tradeListeners]) l({ preco: tr.price, size: tr.size, t });
        volume.capture(tr.price, tr.size, t);
      }
      if (e.toast) {
        const title = deps.texts().avisoDoMercado;
        for (const message of r.errors) e.toast({ title, description: message, variant: 'destructive' });
      }
      // A tick change empties the book until levels arrive; fetch a whole book instead of waiting.
      if (r.tickChanged) scheduleResync(e, T.tickChangeResyncMs, true);

      const after = get();
      const topo = topOfBook(after.bids, after.asks, after);
      if (topo.cruzado && !e.crossedAfterLastBatch) log('book.cruzou', { topo, lote: messages.length, porFoto: r.hadSnapshot });
      e.crossedAfterLastBatch = topo.cruzado;
      if (topo.cruzado) scheduleResync(e, T.crossedResyncMs, false);
      else if (after.cruzadoNaFonte) {
        set({ cruzadoNaFonte: false });
        log('book.cruzadoNaFonte', { estado: 'acabou', topo });
      }
      if (now() - e.lastVolumeSaveAt > T.volumeSaveMs) {
        e.lastVolumeSaveAt = now();
        volume.save(e.token, after.volumeByPrice);
      }
    }

    function receive(e: Epoch, messages: MarketDataMessage[]) {
      if (messages.length === 0) return;
      const hasSnapshot = messages.some((m) => m.type === 'orderbook_update' && m.snapshot);
      if (hasSnapshot) e.lastSnapshotAt = now();
      if (e.snapshotInFlight) {
        e.buffer.push(...messages);
        if (!hasSnapshot) return;
        // The socket's own book wins over the REST answer still on its way.
        e.generation += 1;
        e.snapshotInFlight = false;
        const buffered = e.buffer;
        e.buffer = [];
        applyNow(e, buffered);
        set({ bookStatus: get().isConnected ? 'live' : 'connecting' });
        return;
      }
      applyNow(e, messages);
    }

    // ---- snapshots --------------------------------------------------------

    async function takeSnapshot(e: Epoch, motivo: 'inicial' | 'ressync') {
      if (!live(e)) return;
      e.snapshotInFlight = true;
      const gen = ++e.generation;
      const previousResync = e.lastResyncStart;
      if (motivo === 'ressync') e.lastResyncStart = now();
      set({ bookStatus: motivo === 'inicial' ? 'connecting' : 'resync' });
      const current = () => live(e) && e.generation === gen;

      let falhou = false;
      let foto: ReturnType<typeof topOfBook> | null = null;
      let bookTime: number | undefined;
      try {
        const snap = await deps.bookSnapshot(e.token, motivo === 'ressync');
        if (!current()) return;
        const bids = sideFromLevels(snap.bids);
        const asks = sideFromLevels(snap.asks);
        const t = toNumber(snap.tick_size);
        const tickSize = t > 0 ? t : DEFAULT_TICK;
        const lastTradePrice = lastPriceAfterSnapshot(snap.last_trade_price, bids, asks, tickSize, get().lastTradePrice, motivo);
        foto = topOfBook(bids, asks);
        const wasCrossed = get().cruzadoNaFonte;
        set({
          bids,
          asks,
          bestBid: bestBidOf(bids),
          bestAsk: bestAskOf(asks),
          lastTradePrice,
          tickSize,
          cruzadoNaFonte: foto.cruzado,
        });
        if (foto.cruzado !== wasCrossed) log('book.cruzadoNaFonte', { estado: foto.cruzado ? 'comecou' : 'acabou', topo: foto });
        e.crossedAfterLastBatch = foto.cruzado;
        bookTime = snap.timestamp;
      } catch (err) {
        if (!current()) return;
        falhou = true;
        consoleError('Falha ao buscar o snapshot do orderbook', err);
        log('book.snapshot.falhou', { motivo, erro: errText(err, 120) });
      }
      if (!current()) return;
      e.lastSnapshotAt = now();
      e.snapshotInFlight = false;
      let buffered = e.buffer;
      e.buffer = [];
      // On the direct route the exchange stamps its books and messages; level changes older than the book are in it
      // already. Trades are not: a book holds no trades, so every buffered one is kept.
      if (e.route === 'direct' && bookTime !== undefined)
        buffered = buffered.filter((m) => isTrade(m) || !olderThan(m, bookTime));
      applyNow(e, buffered);
      const s = get();
      set({ bookStatus: s.isConnected ? 'live' : 'connecting' });
      log('book.snapshot', {
        motivo,
        falhou,
        bids: s.bids.size,
        asks: s.asks.size,
        conectado: s.isConnected,
        foto,
        despejados: buffered.length,
        topo: topOfBook(s.bids, s.asks),
        desdeAnteriorMs: previousResync == null ? -1 : now() - previousResync,
      });
      if (falhou) scheduleResync(e, T.failedSnapshotResyncMs, true);
    }

    function scheduleResync(e: Epoch, delay: number, forced: boolean) {
      if (!live(e) || e.snapshotInFlight) return;
      if (timers.resync) {
        resyncForced ||= forced;
        return;
      }
      resyncForced = forced;
      const fire = () => {
        timers.resync = null;
        if (!live(e) || e.snapshotInFlight) return;
        const s = get();
        if (!resyncForced && !topOfBook(s.bids, s.asks).cruzado) return;
        const spacing = s.cruzadoNaFonte ? T.resyncSpacingCrossedMs : T.resyncSpacingMs;
        const since = e.lastResyncStart == null ? Infinity : now() - e.lastResyncStart;
        if (since < spacing) {
          timers.resync = setTimeout(fire, spacing - since);
          return;
        }
        resyncForced = false;
        void takeSnapshot(e, 'ressync');
      };
      timers.resync = setTimeout(fire, delay);
    }

    // ---- verification -----------------------------------------------------

    async function verify(e: Epoch, motivo: 'relogio' | 'ordem') {
      if (!live(e) || e.snapshotInFlight || e.verifyInFlight) return;
      e.verifyInFlight = true;
      e.duringVerify = [];
      const gen = e.generation;
      const started = now();
      try {
        const snap = await deps.bookSnapshot(e.token, true);
        if (!live(e) || e.generation !== gen || e.snapshotInFlight) return;
        const fetched = { ...get(), bids: sideFromLevels(snap.bids), asks: sideFromLevels(snap.asks) };
        if (topOfBook(fetched.bids, fetched.asks).cruzado) return;
        // Deltas that arrived while the request was out were applied live; lay them on the fetched sides too.
        let replay = e.duringVerify;
        const bookTime = snap.timestamp;
        if (e.route === 'direct' && bookTime !== undefined) replay = replay.filter((m) => !olderThan(m, bookTime));
        const replayed = applyMarketBatch(fetched, replay).patch;
        const bids = replayed.bids ?? fetched.bids;
        const asks = replayed.asks ?? fetched.asks;
        e.lastSnapshotAt = now();
        const s = get();
        const niveis = countDifferences(s.bids, bids) + countDifferences(s.asks, asks);
        if (niveis === 0) return;
        log('book.conferencia', { motivo, niveis, ms: now() - started, transporte: transporte(e) });
        e.verifyInFlight = false;
        receive(e, [{ type: 'orderbook_update', snapshot: true, bids: levelsOf(bids), asks: levelsOf(asks) }]);
      } catch (err) {
        if (live(e)) log('book.conferencia.erro', { motivo, erro: errText(err, 120) });
      } finally {
        if (live(e)) {
          e.verifyInFlight = false;
          e.duringVerify = [];
        }
      }
    }

    // ---- silence watchdog -------------------------------------------------

    function watchdogTick(e: Epoch) {
      if (!live(e)) return;
      const w = e.watchdog;
      const t = now();
      if (w.mudoDesde != null && lastBatchAt != null && lastBatchAt > w.mudoDesde) {
        log('book.voltou', { mudoPorMs: lastBatchAt - w.mudoDesde, eventos });
        e.watchdog = freshWatchdog();
        return;
      }
      if (!e.ws || e.ws.readyState !== OPEN) {
        e.watchdog = freshWatchdog();
        return;
      }
      if (lastBatchAt == null) return;
      const silence = t - lastBatchAt;
      if (silence >= T.silenceCureMs && (e.lastCureAt == null || t - e.lastCureAt >= T.cureGapMs)) {
        e.lastCureAt = t;
        log('book.silencio.cura', { mudoHaMs: silence, eventos, transporte: transporte(e), fotoEmVoo: e.snapshotInFlight });
        e.ws.close(4000, 'book mudo');
        return;
      }
      if (w.mudoDesde == null && silence >= T.silenceLogMs) {
        w.mudoDesde = lastBatchAt;
        w.ultimaLinhaEm = t;
        log('book.silencio', { tipo: 'comecou', mudoHaMs: silence, eventos, status: get().bookStatus });
      } else if (w.mudoDesde != null && t - w.ultimaLinhaEm >= T.silenceRepeatMs) {
        w.ultimaLinhaEm = t;
        log('book.silencio', { tipo: 'segue', mudoHaMs: silence, eventos, status: get().bookStatus });
      }
    }

    // ---- socket -----------------------------------------------------------

    function scheduleReconnect(e: Epoch) {
      if (!live(e) || timers.reconnect) {
        log('book.reconexao.ignorada', { sessaoViva: live(e), timerPendente: timers.reconnect != null });
        return;
      }
      const k = e.attempt;
      const emMs = Math.min(T.reconnectMaxMs, T.reconnectBaseMs * 2 ** k) + random() * T.reconnectJitterMs;
      log('book.reconecta.em', { tentativa: k, emMs: Math.round(emMs) });
      if (k >= T.toastFromAttempt && !e.toastShown) {
        e.toastShown = true;
        const tx = deps.texts();
        e.toast?.({ title: tx.desconectado, description: tx.desconectadoAjuda, variant: 'destructive' });
      }
      e.attempt += 1;
      timers.reconnect = setTimeout(() => {
        timers.reconnect = null;
        if (live(e)) openFor(e);
      }, emMs);
    }

    function openFor(e: Epoch) {
      log('book.abrindo', { transporte: transporte(e), tentativa: e.attempt });
      let ws: BookSocket;
      try {
        ws = deps.openSocket(deps.socketUrl(e.route, e.token), [e.token]);
      } catch (err) {
        log('book.falhou.construtor', { erro: errText(err, 120) });
        scheduleReconnect(e);
        return;
      }
      e.ws = ws;
      set({ ws, bookStatus: 'connecting' });
      let opened = false;
      const send = (text: string) => {
        try {
          ws.send(text);
        } catch {
          // the close handler takes over
        }
      };

      ws.onopen = () => {
        if (!live(e) || e.ws !== ws) {
          ws.close();
          return;
        }
        opened = true;
        log('book.aberto', { transporte: transporte(e), apos: e.attempt, reabertura: e.openedBefore });
        e.attempt = 0;
        e.toastShown = false;
        set({ isConnected: true });
        if (e.route === 'direct') send(subscriptionFrame([e.token]));
        stopSocketTimers();
        const ping = e.route === 'direct' ? DIRECT_KEEPALIVE : INDIRECT_KEEPALIVE;
        timers.keepAlive = setInterval(() => {
          if (ws.readyState === OPEN) send(ping);
        }, T.keepAliveMs);
        timers.watchdog = setInterval(() => watchdogTick(e), T.watchdogTickMs);
        const first = !e.openedBefore;
        e.openedBefore = true;
        if (first) {
          timers.verify = setInterval(() => {
            if (live(e) && e.route === 'direct' && now() - e.lastSnapshotAt >= T.verifyEveryMs) void verify(e, 'relogio');
          }, T.verifyEveryMs);
          const tx = deps.texts();
          e.toast?.({ title: tx.conectado, description: tx.conectadoAjuda });
        }
        void takeSnapshot(e, first ? 'inicial' : 'ressync');
      };

      ws.onmessage = (ev) => {
        if (!live(e) || e.ws !== ws) return;
        receive(e, readMarketFrame(String(ev.data), e.route, e.token));
      };

      ws.onclose = (ev) => {
        const ours = live(e) && e.ws === ws;
        if (ours) {
          stopSocketTimers();
          e.watchdog = freshWatchdog();
        }
        log('book.fechou', {
          codigo: ev.code,
          motivo: String(ev.reason ?? '').slice(0, 80),
          limpo: ev.wasClean,
          chegouAbrir: opened,
          transporte: transporte(e),
          nossaSessao: ours,
        });
        if (!ours) return;
        set({ isConnected: false, bookStatus: 'connecting' });
        scheduleReconnect(e);
      };

      ws.onerror = () => {
        // the close handler follows every error
      };
    }

    // ---- actions ----------------------------------------------------------

    function disconnect() {
      const e = E;
      if (e) volume.save(e.token, get().volumeByPrice);
      if (e) e.toast = undefined;
      epochNo += 1;
      E = null;
      stopAllTimers();
      const ws = e?.ws ?? get().ws;
      if (ws) {
        ws.onopen = ws.onmessage = ws.onclose = ws.onerror = null;
        try {
          ws.close();
        } catch {
          // already closed
        }
      }
      set({ ...emptyBook(), isConnected: false, bookStatus: 'offline', cruzadoNaFonte: false, ws: null });
    }

    function connect(tokenId: string, toast?: BookToast) {
      if (!tokenId) return;
      const ws = E?.ws;
      if (E && tokenId === E.token && ws && (ws.readyState === CONNECTING || ws.readyState === OPEN)) return;
      if (E || get().ws) disconnect();
      epochNo += 1;
      const e: Epoch = {
        id: epochNo,
        token: tokenId,
        route: deps.dataRoute(),
        toast,
        ws: null,
        snapshotInFlight: false,
        buffer: [],
        generation: 0,
        lastSnapshotAt: 0,
        lastResyncStart: null,
        verifyInFlight: false,
        duringVerify: [],
        lastConferirAt: null,
        attempt: 0,
        openedBefore: false,
        toastShown: false,
        crossedAfterLastBatch: false,
        watchdog: freshWatchdog(),
        lastCureAt: null,
        lastVolumeSaveAt: 0,
      };
      E = e;
      eventos = 0;
      lastBatchAt = null;
      set({ ...emptyBook(), volumeByPrice: volume.cached(tokenId), bookStatus: 'connecting', cruzadoNaFonte: false });
      openFor(e);
    }

    const size0 = deps.initialSelectedSize();
    return {
      ...emptyBook(),
      isConnected: false,
      bookStatus: 'offline',
      cruzadoNaFonte: false,
      ws: null,
      selectedSize: Number.isFinite(size0) && size0 > 0 ? size0 : 100,
      connect,
      disconnect,
      setSelectedSize: (size) => set({ selectedSize: size }),
      ressincronizar: () => {
        if (live(E) && E.openedBefore) void takeSnapshot(E, 'ressync');
      },
      conferirBook: () => {
        const e = E;
        if (!live(e) || !e.openedBefore) return;
        if (e.lastConferirAt != null && now() - e.lastConferirAt < T.conferirGapMs) return;
        e.lastConferirAt = now();
        if (conferirTimer) clearTimeout(conferirTimer);
        conferirTimer = setTimeout(() => {
          conferirTimer = null;
          void verify(e, 'ordem');
        }, T.conferirDelayMs);
      },
      carregarVolumeHistorico: (conditionId, oppositeTokenId) => void volume.loadHistory(conditionId, oppositeTokenId),
      somarVolumeOposto: (price, size) => volume.addOpposite(price, size),
    };
  });

  volume = (deps.volume ?? noVolume)({
    epoch: () => epochNo,
    token: () => (live(E) ? E.token : null),
    tickSize: () => useBookStore.getState().tickSize,
    volumeByPrice: () => useBookStore.getState().volumeByPrice,
    setVolumeByPrice: (v) => useBookStore.setState({ volumeByPrice: v }),
    tellTrade: (preco, size, t) => {
      for (const l of [...tradeListeners]) l({ preco, size, t });
    },
  });

  return {
    useBookStore,
    onBookTrade(listener) {
      tradeListeners.add(listener);
      return () => void tradeListeners.delete(listener);
    },
    bookEventCounters: () => ({ eventos, ultimoHaMs: lastBatchAt == null ? -1 : now() - lastBatchAt }),
  };
}

const isTrade = (m: MarketDataMessage) => m.type === 'trade' || m.type === 'price_update';

function olderThan(m: MarketDataMessage, bookTime: number): boolean {
  const ts = 'timestamp' in m ? m.timestamp : undefined;
  return ts !== undefined && ts < bookTime;
}
