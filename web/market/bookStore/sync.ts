/**
 * The book's sync: stream batches applied to the state, the REST snapshot
 * laid under the stream (with its generation, so a late answer is dropped),
 * resyncs of a crossed or emptied book, and the periodic verification against
 * a fresh snapshot.
 */
import { toNumber } from '@app/guards';
import type { MarketDataMessage } from '@market/marketSocket';
import {
  DEFAULT_TICK,
  applyMarketBatch,
  bestAskOf,
  bestBidOf,
  countDifferences,
  lastPriceAfterSnapshot,
  levelsOf,
  sideFromLevels,
  topOfBook,
} from './bookMath';
import { errText, transporte, type BookContext, type Epoch } from './context';

export interface BookSync {
  receive(e: Epoch, messages: MarketDataMessage[]): void;
  takeSnapshot(e: Epoch, motivo: 'inicial' | 'ressync'): Promise<void>;
  verify(e: Epoch, motivo: 'relogio' | 'ordem'): Promise<void>;
}

export function createBookSync(ctx: BookContext): BookSync {
  const { deps, T, clock, log, get, set, setStreamed, live } = ctx;
  const now = () => clock.now();

  function applyNow(e: Epoch, messages: MarketDataMessage[]) {
    if (messages.length === 0) return;
    ctx.eventos += messages.length;
    ctx.lastBatchAt = now();
    if (e.verifyInFlight) e.duringVerify.push(...messages);
    const state = get();
    const r = applyMarketBatch(state, messages);
    setStreamed(r.patch);
    const t = now() / 1000;
    for (const tr of r.trades) {
      for (const l of [...ctx.tradeListeners]) l({ preco: tr.price, size: tr.size, t });
      ctx.volume.capture(tr.price, tr.size, t);
    }
    // The texts are read from storage: only when there is something to say.
    if (e.toast && r.errors.length > 0) {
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
      ctx.volume.save(e.token, after.volumeByPrice);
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
      ctx.consoleError('Falha ao buscar o snapshot do orderbook', err);
      log('book.snapshot.falhou', { motivo, erro: errText(err, 120) });
    }
    if (!current()) return;
    e.lastSnapshotAt = now();
    e.snapshotInFlight = false;
    let buffered = e.buffer;
    e.buffer = [];
    // On the direct route the exchange stamps its books and messages; level changes older than the book are in it
    // already. Trades are not: a book holds no trades, so every buffered one is kept.
    if (e.route === 'direct' && bookTime !== undefined) buffered = buffered.filter((m) => isTrade(m) || !olderThan(m, bookTime));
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
    if (ctx.timers.resync) {
      ctx.timers.resyncForced ||= forced;
      return;
    }
    ctx.timers.resyncForced = forced;
    const fire = () => {
      ctx.timers.resync = null;
      if (!live(e) || e.snapshotInFlight) return;
      const s = get();
      if (!ctx.timers.resyncForced && !topOfBook(s.bids, s.asks).cruzado) return;
      const spacing = s.cruzadoNaFonte ? T.resyncSpacingCrossedMs : T.resyncSpacingMs;
      const since = e.lastResyncStart == null ? Infinity : now() - e.lastResyncStart;
      if (since < spacing) {
        ctx.timers.resync = clock.set(fire, spacing - since);
        return;
      }
      ctx.timers.resyncForced = false;
      void takeSnapshot(e, 'ressync');
    };
    ctx.timers.resync = clock.set(fire, delay);
  }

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

  return { receive, takeSnapshot, verify };
}

const isTrade = (m: MarketDataMessage) => m.type === 'trade' || m.type === 'price_update';

function olderThan(m: MarketDataMessage, bookTime: number): boolean {
  const ts = 'timestamp' in m ? m.timestamp : undefined;
  return ts !== undefined && ts < bookTime;
}
