/**
 * The live book of one token in one window: its own market socket (the
 * session), a REST snapshot laid under the stream and checked against it (the
 * sync), and the cures for crossed books, silent sockets and dropped
 * connections. This file holds the store's shape and its actions; every
 * asynchronous continuation checks the window-wide epoch (advanced by every
 * connect and disconnect) and, for snapshots, the snapshot generation, so
 * late answers never reach the state.
 */
import { create } from 'zustand';
import { emptyBook } from './bookMath';
import { systemBookClock } from './clock';
import { CONNECTING, OPEN, freshWatchdog, stopAllTimers, type BookContext, type Epoch } from './context';
import { createBookSession } from './session';
import { createBookSync } from './sync';
import { BOOK_TIMING } from './timing';
import { systemFrames } from '@app/frames';
import { createBookViews, type BookViews } from './views';
import { noVolume, type BookVolume } from './volume';
import type { BookState, BookStore, BookStoreDeps, BookToast } from './types';

export type * from './types';
import './diagTags';

export function createBookStore(deps: BookStoreDeps): BookStore {
  const clock = deps.clock ?? systemBookClock;
  const now = () => clock.now();
  const ctx: BookContext = {
    deps,
    T: { ...BOOK_TIMING, ...deps.timing },
    clock,
    random: deps.random ?? Math.random,
    consoleError: deps.consoleError ?? ((...a: unknown[]) => console.error(...a)),
    log: deps.logDiag,
    get: () => useBookStore.getState(),
    set: (patch) => useBookStore.setState(patch),
    setStreamed: (patch) => views.streamed(() => useBookStore.setState(patch)),
    epochNo: 0,
    E: null,
    eventos: 0,
    lastBatchAt: null,
    timers: { reconnect: null, resync: null, keepAlive: null, watchdog: null, verify: null, conferir: null, resyncForced: false },
    tradeListeners: new Set(),
    // Set below, once the state exists to lend it.
    volume: null as unknown as BookVolume,
    live: (e): e is Epoch => e != null && e === ctx.E && e.id === ctx.epochNo,
  };
  const { T, live } = ctx;

  const useBookStore = create<BookState>()((set, get) => {
    const sync = createBookSync(ctx);
    const { takeSnapshot, verify } = sync;
    const { openFor } = createBookSession(ctx, sync);

    function disconnect() {
      const e = ctx.E;
      if (e) ctx.volume.save(e.token, get().volumeByPrice);
      if (e) e.toast = undefined;
      ctx.epochNo += 1;
      ctx.E = null;
      stopAllTimers(ctx);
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
      const ws = ctx.E?.ws;
      if (ctx.E && tokenId === ctx.E.token && ws && (ws.readyState === CONNECTING || ws.readyState === OPEN)) return;
      if (ctx.E || get().ws) disconnect();
      ctx.epochNo += 1;
      const e: Epoch = {
        id: ctx.epochNo,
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
      ctx.E = e;
      ctx.eventos = 0;
      ctx.lastBatchAt = null;
      set({ ...emptyBook(), volumeByPrice: ctx.volume.cached(tokenId), bookStatus: 'connecting', cruzadoNaFonte: false });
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
        if (live(ctx.E) && ctx.E.openedBefore) void takeSnapshot(ctx.E, 'ressync');
      },
      conferirBook: () => {
        const e = ctx.E;
        if (!live(e) || !e.openedBefore) return;
        if (e.lastConferirAt != null && now() - e.lastConferirAt < T.conferirGapMs) return;
        e.lastConferirAt = now();
        if (ctx.timers.conferir) clock.clear(ctx.timers.conferir);
        ctx.timers.conferir = clock.set(() => {
          ctx.timers.conferir = null;
          void verify(e, 'ordem');
        }, T.conferirDelayMs);
      },
      carregarVolumeHistorico: (conditionId, oppositeTokenId) => void ctx.volume.loadHistory(conditionId, oppositeTokenId),
      somarVolumeOposto: (price, size) => ctx.volume.addOpposite(price, size),
    };
  });

  const views: BookViews<BookState> = createBookViews(useBookStore, deps.frames === undefined ? systemFrames() : deps.frames);

  ctx.volume = (deps.volume ?? noVolume)({
    epoch: () => ctx.epochNo,
    token: () => (live(ctx.E) ? ctx.E.token : null),
    tickSize: () => useBookStore.getState().tickSize,
    volumeByPrice: () => useBookStore.getState().volumeByPrice,
    setVolumeByPrice: (v) => useBookStore.setState({ volumeByPrice: v }),
    tellTrade: (preco, size, t) => {
      for (const l of [...ctx.tradeListeners]) l({ preco, size, t });
    },
  });

  return {
    useBookStore,
    views: views.api,
    onBookTrade(listener) {
      ctx.tradeListeners.add(listener);
      return () => void ctx.tradeListeners.delete(listener);
    },
    bookEventCounters: () => ({ eventos: ctx.eventos, ultimoHaMs: ctx.lastBatchAt == null ? -1 : now() - ctx.lastBatchAt }),
  };
}
