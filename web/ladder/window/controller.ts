/**
 * The controller of one ladder window: it runs the window's mount work in
 * order, owns every timer through the injected clock, and starts and stops
 * the pollers and sockets as the book connects and the pair changes. React
 * only calls `start` and `stop`; a stop followed by a start (strict mode)
 * starts nothing twice.
 */
import { createOrderEntry, type ClickSide, type OrderEntry } from '@ladder/entry/orderEntry';
import type { ValueMode } from '@ladder/math/projection';
import { pnlFigures } from '@ladder/positions/pnlFigures';
import type { DiagGrid } from './diagnostics';
import { diagContext, walletKindOf } from './diagnostics';
import { effectiveValueMode, nextValueMode } from '@ladder/state/derived';
import type { LadderDeps } from './deps';
import type { LadderParams } from '@ladder/state/records';
import { acknowledgeStaleOrders, updateStaleOrders } from '@ladder/state/registries';
import { createLadderSelectors, ladderRowIds, type LadderSelectors } from '@ladder/state/selectors';
import type { LadderWindowActions, LadderWindowState, LadderWindowStore } from '@ladder/state/store';
import type { ViewApi } from '@app/storeViews';
import { holdableViews } from '@ladder/state/viewHold';
import { LADDER_TIMERS, systemClock, type LadderClock, type LadderTimers, type TimerHandle } from '@ladder/state/timers';

/** The window title when the ladder has none. */
export const DEFAULT_LADDER_TITLE = 'Velatrix — Ladder';

export interface LadderControllerOptions {
  store: LadderWindowStore;
  deps: LadderDeps;
  clock?: LadderClock;
  timers?: LadderTimers;
  /** How long an order's answer is awaited before its outcome counts as unknown. */
  orderAnswerTimeoutMs?: number;
  /** Parts of the window that live as long as the controller runs. */
  attached?: readonly { start(): void; stop(): void }[];
}

export interface LadderController {
  readonly store: LadderWindowStore;
  /** The store as the page's views subscribe to it: redraws wait while a click prepares its order. */
  readonly view: ViewApi<LadderWindowState & LadderWindowActions>;
  /** Holds the views' redraws while an order or a cancellation is prepared; returns the release. */
  readonly holdViews: () => () => void;
  readonly deps: LadderDeps;
  readonly clock: LadderClock;
  readonly selectors: LadderSelectors;
  start(): void;
  stop(): void;
  toggleConnection(): void;
  copyDiagnostics(grade: DiagGrid): Promise<void>;
  onReconhecerPlantada(): void;
  onToggleSound(): void;
  onSetValueMode(mode: ValueMode): void;
  cycleValueMode(): void;
  /** A mouse-down on a back or lay cell: places an order at that row's price. */
  handleTrade(side: ClickSide, ladderPrice: number): Promise<void>;
  readonly entry: OrderEntry;
}

/** The diagnostics label of a trading account: its first six characters, "…" and its last four. */
export function funderShortForm(funder: string): string {
  return `${funder.slice(0, 6)}…${funder.slice(-4)}`;
}

interface Flag {
  cancelled: boolean;
}

interface WarmUp {
  startedAt: number;
  done: boolean;
}

export function createLadderController({
  store,
  deps,
  clock = systemClock,
  timers = LADDER_TIMERS,
  orderAnswerTimeoutMs,
  attached = [],
}: LadderControllerOptions): LadderController {
  const selectors = createLadderSelectors(() => clock.now());
  const pending = new Set<TimerHandle>();
  let running = false;
  let stops: (() => void)[] = [];
  let marketRun: Flag = { cancelled: true };
  let feeRun: Flag = { cancelled: true };
  let fillsSeenRead = false;
  // Kept across a stop and a start: a warm-up is one per token for the window's life.
  const warmUps = new Map<string, WarmUp>();
  const volumeLoaded = new Set<string>();
  const warmUpCaps = new Map<string, TimerHandle>();
  let pollers: { token: string; stop: () => void } | null = null;
  let opposite: { key: string; close: () => void } | null = null;
  let staleTicker: (() => void) | null = null;

  const params = (): LadderParams => store.getState().params;
  const book = () => deps.book.getState();
  const toast = (t: Parameters<LadderDeps['toast']>[0]) => deps.toast(t);

  function after(ms: number, run: () => void): TimerHandle {
    const handle = clock.set(() => {
      pending.delete(handle);
      if (running) run();
    }, ms);
    pending.add(handle);
    return handle;
  }

  function cancel(handle: TimerHandle | null) {
    if (handle == null) return;
    clock.clear(handle);
    pending.delete(handle);
  }

  /** Runs `run` every `ms` until the returned function is called. */
  function every(ms: number, run: () => void): () => void {
    let handle: TimerHandle | null = null;
    let on = true;
    const tick = () => {
      handle = after(ms, () => {
        if (!on) return;
        run();
        tick();
      });
    };
    tick();
    return () => {
      on = false;
      cancel(handle);
    };
  }

  const views = holdableViews(store, clock);
  const entry = createOrderEntry({
    store,
    deps,
    clock,
    selectors,
    after: (ms, run) => void after(ms, run),
    answerTimeoutMs: orderAnswerTimeoutMs,
    holdViews: views.hold,
  });

  // ---- 1, 2: title and window registration ---------------------------------

  function applyTitle() {
    deps.setWindowTitle(params().title || DEFAULT_LADDER_TITLE);
  }

  function registerWindow() {
    const { popup, token } = params();
    if (popup && token) deps.rememberLadderToken(token);
  }

  // ---- 3: fee descriptor -----------------------------------------------------

  function readFee() {
    feeRun.cancelled = true;
    const run: Flag = (feeRun = { cancelled: false });
    const { cond } = params();
    store.getState().setFeeDescriptor(cond ? deps.cachedMarketFee(cond) : null);
    if (!cond) return;
    deps.marketFee(cond).then(
      (fd) => {
        if (run.cancelled || !running) return;
        store.getState().setFeeDescriptor(fd);
        deps.logDiag('taxa.mercado', { fd, transporte: deps.orderRoute() });
      },
      () => {},
    );
  }

  // ---- 4: fills seen ---------------------------------------------------------

  function readFillsSeen() {
    if (fillsSeenRead) return;
    fillsSeenRead = true;
    deps.fillsSeen.purgeExpired();
    const map = deps.fillsSeen.read(params().cond);
    store.getState().setFillsSeen(map);
    let comAncora = 0;
    for (const entry of map.values()) if (entry.a) comAncora += 1;
    deps.logDiag('fillsVistos.lidos', { n: map.size, comAncora });
  }

  // ---- 6: signing warm-up, then the market's volume history ----------------

  function maybeWarmUp() {
    const { token, opp } = params();
    if (!token || book().bookStatus !== 'live') return;
    let w = warmUps.get(token);
    if (!w) {
      w = { startedAt: clock.now(), done: false };
      warmUps.set(token, w);
      const entry = w;
      void deps
        .warmUpSigning(opp ? [token, opp] : [token])
        .catch(() => {})
        .then(() => warmUpDone(token, entry));
    }
    if (!w.done && !warmUpCaps.has(token)) {
      const entry = w;
      const left = Math.max(0, timers.warmUpCap - (clock.now() - w.startedAt));
      warmUpCaps.set(
        token,
        after(left, () => {
          warmUpCaps.delete(token);
          warmUpDone(token, entry);
        }),
      );
    }
    loadVolumeIfReady();
  }

  function warmUpDone(token: string, entry: WarmUp) {
    if (entry.done) return;
    entry.done = true;
    cancel(warmUpCaps.get(token) ?? null);
    warmUpCaps.delete(token);
    if (running) loadVolumeIfReady();
  }

  function loadVolumeIfReady() {
    const { token, opp, cond } = params();
    if (!token || !opp || !cond || !warmUps.get(token)?.done || book().bookStatus !== 'live') return;
    const key = `${cond}|${token}|${opp}`;
    if (volumeLoaded.has(key)) return;
    volumeLoaded.add(key);
    book().carregarVolumeHistorico(cond, opp);
  }

  // ---- 7: opposite-volume socket --------------------------------------------

  function syncOpposite() {
    const { token, opp } = params();
    const want = running && book().isConnected && !!opp;
    const key = `${token}|${opp}`;
    if (opposite && (!want || opposite.key !== key)) {
      opposite.close();
      opposite = null;
    }
    if (want && !opposite) {
      opposite = { key, close: deps.oppositeVolumeSocket(opp, (price, size) => book().somarVolumeOposto(price, size)) };
    }
  }

  // ---- 8: popup auto-connect --------------------------------------------------

  function scheduleAutoConnect() {
    const { popup, token } = params();
    if (!popup || !token || book().isConnected) return;
    after(timers.autoConnect, () => {
      const now = params();
      if (now.token && !book().isConnected) book().connect(now.token, toast);
    });
  }

  // ---- 9, 10: a new market pair ---------------------------------------------

  function marketChanged(condChanged: boolean) {
    marketRun.cancelled = true;
    const run: Flag = (marketRun = { cancelled: false });
    const { token, cond } = params();
    // The fills seen belong to one market: the old one's pending save goes out under its own id
    // before the new one's are read, or the old fills would be stored, and their fees counted, as the new market's.
    if (condChanged && fillsSeenRead) {
      deps.fillsSeen.flush();
      fillsSeenRead = false;
      readFillsSeen();
    }
    store.getState().resetForMarket(cond ? deps.readPnlCache(cond) : null);
    if (!token) return;
    void discoverFunder(run);
  }

  async function discoverFunder(run: Flag) {
    try {
      const [key, creds] = await Promise.all([deps.hasSigningKey(), deps.hasL2Creds()]);
      if (run.cancelled || !key || !creds) return;
      const funder = await deps.funderOf();
      if (run.cancelled) return;
      const short = funderShortForm(funder);
      deps.setDiagLabel(short);
      store.getState().setFunder(funder);
      deps.nicknameOf(funder).then(
        (nick) => {
          if (!run.cancelled && nick) deps.setDiagLabel(`${short} ${nick}`);
        },
        () => {},
      );
    } catch {
      // No account yet: positions stay unread and orders come from the vendor's server.
    }
  }

  // ---- 11: pollers while the book is connected -------------------------------

  function syncPollers() {
    const { token } = params();
    const want = running && book().isConnected && !!token;
    if (pollers && (!want || pollers.token !== token)) {
      pollers.stop();
      pollers = null;
    }
    if (!want || pollers) return;
    const t = deps.trading;
    t.refreshPositions();
    t.fetchOpenOrders(false);
    // A poll falling due while a click prepares its order waits for the order to leave.
    const stopPositions = every(timers.positionsPoll, () => entry.afterClickPath(() => t.refreshPositions()));
    const stopOrders = every(timers.openOrdersPoll, () =>
      entry.afterClickPath(() => t.fetchOpenOrders(true, timers.openOrdersMaxAge)),
    );
    const stopUser = t.startUserChannel();
    pollers = {
      token,
      stop: () => {
        stopPositions();
        stopOrders();
        stopUser();
      },
    };
  }

  // ---- resting-order alert ----------------------------------------------------

  function thresholdMs() {
    return deps.readLayout().avisoPlantadaSeg * 1000;
  }

  function staleTick() {
    const s = store.getState();
    const threshold = thresholdMs();
    const ids = ladderRowIds(selectors.visibleOrders(s), s.params.token, s.params.opp);
    const v = updateStaleOrders(s.stale, ids, clock.now(), threshold);
    s.setPlantadaVelha(v.piscar);
    if (v.tocar) {
      deps.logDiag('plantada.velha', { quantas: v.velhas.length, apos: threshold / 1000 });
      if (deps.readLayout().sound) deps.playAlertSound();
    }
  }

  function syncStaleAlert() {
    if (!running) return;
    staleTick();
    const on = thresholdMs() > 0;
    if (on && !staleTicker) staleTicker = every(timers.staleAlertTick, staleTick);
    if (!on && staleTicker) {
      staleTicker();
      staleTicker = null;
    }
  }

  // ---- subscriptions -----------------------------------------------------------

  let lastVisible: unknown = null;

  function followStore() {
    lastVisible = selectors.visibleOrders(store.getState());
    return store.subscribe((s, prev) => {
      const p = s.params;
      const q = prev.params;
      if (p.title !== q.title) applyTitle();
      const pairChanged = p.token !== q.token || p.cond !== q.cond;
      if (p.token !== q.token || p.popup !== q.popup) registerWindow();
      if (p.cond !== q.cond) readFee();
      if (pairChanged) marketChanged(p.cond !== q.cond);
      if (pairChanged || p.opp !== q.opp || s.funder !== prev.funder) deps.trading.refreshPositions();
      if (p.token !== q.token || p.opp !== q.opp) {
        maybeWarmUp();
        syncOpposite();
        syncPollers();
      }
      if (s.fillsSeen !== prev.fillsSeen && p.cond) deps.fillsSeen.saveSoon(p.cond, s.fillsSeen);
      const visible = selectors.visibleOrders(s);
      const visibleChanged = visible !== lastVisible;
      lastVisible = visible;
      if (p.token !== q.token || p.opp !== q.opp || visibleChanged) syncStaleAlert();
    });
  }

  function followBook() {
    return deps.book.subscribe((s, prev) => {
      if (s.bookStatus !== prev.bookStatus) {
        // Each time the book becomes live the history loads again, so trades missed while it was down come back.
        if (s.bookStatus !== 'live') volumeLoaded.clear();
        maybeWarmUp();
      }
      if (s.isConnected !== prev.isConnected) {
        syncOpposite();
        syncPollers();
      }
    });
  }

  function followLayout() {
    let last = deps.readLayout();
    return deps.subscribeLayout(() => {
      const layout = deps.readLayout();
      if (!layout.valorPorJanela && store.getState().windowValueMode) store.getState().setWindowValueMode(null);
      if (layout.avisoPlantadaSeg !== last.avisoPlantadaSeg || layout.sound !== last.sound) {
        last = layout;
        syncStaleAlert();
      }
      last = layout;
    });
  }

  function onPageHide() {
    deps.fillsSeen.flush();
  }

  return {
    store,
    view: views.view,
    holdViews: views.hold,
    deps,
    clock,
    selectors,

    start() {
      if (running) return;
      running = true;
      for (const a of attached) a.start();
      stops = [followStore(), followBook(), followLayout(), ...attached.map((a) => () => a.stop())];
      if (typeof window !== 'undefined') {
        window.addEventListener('pagehide', onPageHide);
        stops.push(() => window.removeEventListener('pagehide', onPageHide));
      }
      applyTitle();
      registerWindow();
      readFee();
      readFillsSeen();
      marketChanged(false);
      maybeWarmUp();
      syncOpposite();
      scheduleAutoConnect();
      deps.trading.refreshPositions();
      syncPollers();
      syncStaleAlert();
    },

    stop() {
      if (!running) return;
      running = false;
      for (const s of stops) s();
      stops = [];
      for (const h of pending) clock.clear(h);
      pending.clear();
      warmUpCaps.clear();
      staleTicker = null;
      pollers?.stop();
      pollers = null;
      opposite?.close();
      opposite = null;
      marketRun.cancelled = true;
      feeRun.cancelled = true;
      deps.fillsSeen.flush();
      book().disconnect();
    },

    toggleConnection() {
      const b = book();
      if (b.isConnected) {
        b.disconnect();
        return;
      }
      const { token } = params();
      const texts = deps.texts();
      if (!token) toast({ title: texts.erro, description: texts.tokenInvalido, variant: 'destructive' });
      else b.connect(token, toast);
    },

    async copyDiagnostics(grade) {
      const [versao, carteira] = await Promise.all([
        deps.getAppVersion().catch(() => null),
        walletKindOf(() => deps.signatureType()),
      ]);
      const s = store.getState();
      const context = diagContext(s, {
        build: deps.buildTag,
        versao,
        armazenamentoKB: deps.storageUsageKB(),
        carteira,
        transporte: deps.orderRoute(),
        book: deps.bookEventCounters(),
        grade,
        pnl: pnlFigures({ ...s, showFees: deps.readLayout().showFees }, clock.now()),
      });
      const copied = await deps.copyDiagnostics(context);
      const texts = deps.texts();
      toast(
        copied
          ? { title: texts.diagCopiado, description: texts.diagCopiadoAjuda }
          : { title: texts.diagConsole, description: texts.diagConsoleAjuda },
      );
    },

    onReconhecerPlantada() {
      const s = store.getState();
      if (!s.plantadaVelha) return;
      acknowledgeStaleOrders(s.stale, clock.now());
      s.setPlantadaVelha(false);
      deps.logDiag('plantada.vista', { apos: deps.readLayout().avisoPlantadaSeg });
    },

    onToggleSound() {
      const on = !deps.readLayout().sound;
      deps.updateLayout({ sound: on });
      if (on) deps.playTestSound();
    },

    onSetValueMode(mode) {
      if (deps.readLayout().valorPorJanela) store.getState().setWindowValueMode(mode);
      else deps.updateLayout({ valueMode: mode });
    },

    entry,
    handleTrade: (side, ladderPrice) => entry.handleTrade(side, ladderPrice),

    cycleValueMode() {
      const mode = effectiveValueMode(deps.readLayout(), store.getState().windowValueMode);
      this.onSetValueMode(nextValueMode(mode));
    },
  };
}
