/**
 * The window's readings of the trader's open orders and positions, and their
 * reconciliation with what the window booked itself. Readings overlap; a
 * sequence number per kind makes the newest win. Every delay runs on the
 * window's clock.
 */
import type { DiagTag } from '@app/diag';
import { errorText } from '@app/guards';
import type { ToastInput } from '@app/toast';
import type { LadderAvisosTexts } from '@app/texts/shape';
import { repairAverages } from '@ladder/math/averages';
import { PNL_EPSILON } from '@ladder/math/constants';
import { isDuplicateFill } from '@ladder/math/fillPrices';
import { applyHold, heldSides } from '@ladder/math/holds';
import { toNumber, within } from '@ladder/math/numbers';
import { acceptRealizedReading, markLocalRealizedChange } from '@ladder/math/realizedFilter';
import type { Fill, LadderPosition, OpenOrderRow } from '@ladder/math/records';
import type { MarketPnl } from '@ladder/rest/pnl';
import type { SharedOpenOrders } from '@ladder/rest/sharedOpenOrders';
import type { CentralPosition } from '@ladder/rest/records';
import * as own from '@ladder/state/ownOrders';
import { ORDER_ANSWER_TIMEOUT_MS } from '@ladder/send/send';
import { answerAwaited } from '@ladder/state/sentOrders';
import type { LadderClock, LadderTimers, TimerHandle } from '@ladder/state/timers';
import type { LadderWindowStore, PnlCacheEntry } from '@ladder/state/store';
import { decideFeeCoverage, pnlFigures, pnlStateOf, type PnlFigures } from './pnlFigures';

export interface PositionReads {
  sharedOpenOrders(desde: number): Promise<SharedOpenOrders>;
  centralOpenOrders(): Promise<OpenOrderRow[]>;
  marketPnl(cond: string, funder: string): Promise<MarketPnl>;
  centralPositions(funder: string): Promise<CentralPosition[]>;
}

export interface PositionsPorts {
  store: LadderWindowStore;
  clock: LadderClock;
  timers: Pick<
    LadderTimers,
    'openOrdersThrottle' | 'deferredPositions' | 'deferredPositionsSlack' | 'pendingRow' | 'cancelling' | 'localFill'
  >;
  reads: PositionReads;
  logDiag(tag: DiagTag, data?: unknown): void;
  toast(input: ToastInput): void;
  texts(): Pick<LadderAvisosTexts, 'erroBuscarOrdens'>;
  showFees(): boolean;
  /** The pair's current price, for averages the server lacks; 0 when unknown. */
  currentPrice(): number;
  writePnlCache(cond: string, entry: PnlCacheEntry): void;
  /** Runs `run` now, or right after the order of a click being prepared is handed over. */
  afterClickPath?(run: () => void): void;
}

export interface OrdersThrottle {
  last: number;
  timer: TimerHandle | null;
  emVoo: boolean;
  querOutra: boolean;
  represadas: number;
}

export interface PositionsEngine {
  fetchOpenOrders(silent?: boolean, maxAge?: number): Promise<void>;
  requestOrdersRefresh(): void;
  refreshPositions(): Promise<void>;
  deferPositions(): void;
  mergeRestFills(restFills: readonly Fill[]): Fill[];
  /** Settles once the first open-orders list of the current pair was applied or its reading failed. */
  firstOrdersList(): Promise<void>;
  /**
   * When the positions reading of the pair's latest (re)connection was asked
   * for (the first reading, or the first one asked after `connected`); null before one.
   */
  firstPositionsAt(): number | null;
  /**
   * The user channel (re)connected: what it lost is in the next positions
   * reading and open-orders list, so the reading becomes the one trades
   * matched before are recorded against, and the list restarts the counts.
   */
  connected(): void;
  /** The window moved its realized figure itself: the filter waits for the server to confirm it. */
  markLocalRealized(): void;
  figures(): PnlFigures;
  readonly throttle: Readonly<OrdersThrottle>;
  start(): void;
  stop(): void;
}

type Row = { token_id?: string; asset?: string; size?: unknown; avg_price?: unknown };

/** Size and average of the row of `token`, when its size is above 0 and its average a number. */
function sideOf(rows: readonly Row[], token: string): { size: number; avg: number } | null {
  if (!token) return null;
  const row = rows.find((r) => (r.token_id ?? r.asset) === token);
  if (!row) return null;
  const size = toNumber(row.size);
  const avg = toNumber(row.avg_price);
  return size > 0 && Number.isFinite(avg) ? { size, avg } : null;
}

function deferred<T = void>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve, done: false };
}

export function createPositionsEngine(p: PositionsPorts): PositionsEngine {
  const { store, clock, timers } = p;
  const now = () => clock.now();
  // A reading that falls due on its own timer keeps out of a click's path, as the polls do.
  const clearOfClicks = (run: () => void) => (p.afterClickPath ? p.afterClickPath(run) : run());
  const throttle: OrdersThrottle = { last: 0, timer: null, emVoo: false, querOutra: false, represadas: 0 };
  let ordersSeq = 0;
  let positionsSeq = 0;
  let deferTimer: TimerHandle | null = null;
  let running = true;
  let firstList = deferred<void>();
  let firstListOf = '';
  let firstPositions: { of: string; at: number } | null = null;
  let unsubscribe: (() => void) | null = null;
  let lastCounts: string | null = null;
  let lastShown: number | null = null;
  let readingAfterConnection = false;
  let listAfterConnection = false;

  // The first-list signal belongs to a token and market; asked after a change, it starts anew.
  const listKey = () => {
    const { token, cond } = store.getState().params;
    return `${token}|${cond}`;
  };
  const positionsKey = () => {
    const s = store.getState();
    return `${s.params.token}|${s.params.opp}|${s.params.cond}|${s.funder ?? ''}`;
  };
  const currentFirstList = () => {
    const key = listKey();
    if (key !== firstListOf) {
      firstListOf = key;
      firstList = deferred<void>();
    }
    return firstList;
  };
  firstListOf = listKey();

  const settleFirstList = (signal: ReturnType<typeof deferred<void>>) => {
    if (signal !== currentFirstList() || signal.done) return;
    signal.done = true;
    signal.resolve();
  };

  async function fetchOpenOrders(silent = false, maxAge = 0): Promise<void> {
    const seq = ++ordersSeq;
    throttle.last = now();
    throttle.emVoo = true;
    const signal = currentFirstList();
    const restartCounts = listAfterConnection;
    try {
      const { funder } = store.getState();
      const read = funder
        ? await p.reads.sharedOpenOrders(now() - maxAge)
        : { ordens: await p.reads.centralOpenOrders(), fonte: 'propria' as const };
      if (seq !== ordersSeq) {
        p.logDiag('ordens.atrasada', { seq, atual: ordersSeq, n: read.ordens.length });
        return;
      }
      applyOrders(seq, read, restartCounts);
      if (restartCounts) listAfterConnection = false;
      settleFirstList(signal);
    } catch (e) {
      if (!silent) p.toast({ title: p.texts().erroBuscarOrdens, description: errorText(e), variant: 'destructive' });
      if (seq === ordersSeq) settleFirstList(signal);
    } finally {
      if (seq === ordersSeq) {
        throttle.emVoo = false;
        if (throttle.querOutra) {
          throttle.querOutra = false;
          // The reading held back while this one was out falls due when this one ends, a click or not.
          clearOfClicks(requestOrdersRefresh);
        }
      }
    }
  }

  function applyOrders(seq: number, read: SharedOpenOrders, restartCounts: boolean) {
    const s = store.getState();
    const { token, opp } = s.params;
    const pair = new Set([token, opp].filter((t) => t !== ''));
    const mine = read.ordens.filter((o) => pair.has(o.asset_id ?? o.token_id ?? ''));
    const zumbis = mine.filter((o) => own.isDead(s, String(o.id))).length;
    // Events lost while the channel was down are in this list: an order counts from what it shows matched.
    if (restartCounts) restartCountsFrom(mine);
    // Seeding decides from the ids known before; only then do the pair's ids join them.
    for (const o of mine) store.getState().seedUnplacedOrder(o);
    const others = read.ordens.filter((o) => !mine.includes(o) && o.id);
    if (others.some((o) => !own.isClaimed(store.getState(), String(o.id)))) {
      store.setState({
        ownOrders: own.patchAll(
          store.getState().ownOrders,
          others.map((o) => String(o.id)),
          { mine: true },
        ),
      });
    }
    p.logDiag('ordens.lidas', { seq, n: mine.length, fonte: read.fonte, represadas: throttle.represadas, zumbis });
    throttle.represadas = 0;
    const t = now();
    const listed = new Set(mine.map((o) => String(o.id)));
    const cur = store.getState();
    let known = cur.ownOrders;
    for (const id of listed) known = own.transition(known, id, { kind: 'listed' });
    const kept = own.keepPending(known, (r) => !listed.has(r.id) && t - r._pendingAt < timers.pendingRow);
    store.setState({
      serverOrders: mine,
      serverOrdersSeq: seq,
      ownOrders: own.keepCancelling(kept, (c) => t - c.at < timers.cancelling),
      revision: cur.revision + 1,
    });
  }

  /** Counts, not the trades seen: a lost trade's later status still finds its order's shares counted. */
  /** Counts, not the trades seen: a lost trade's later status still finds its order's shares counted. */
  function restartCountsFrom(rows: readonly OpenOrderRow[]) {
    const s = store.getState();
    let orders = s.ownOrders;
    for (const o of rows) {
      const id = String(o.id ?? '');
      const matched = toNumber(o.size_matched ?? 0);
      if (!id || !s.isMyOrder(id) || !Number.isFinite(matched)) continue;
      const net = Math.max(0, matched - own.failedOf(s, id));
      if (net > own.countedOf(s, id)) orders = own.count(orders, id, net);
    }
    if (orders !== s.ownOrders) store.setState({ ownOrders: orders });
  }

  function requestOrdersRefresh() {
    if (!running || throttle.timer != null) return;
    if (throttle.emVoo) {
      throttle.querOutra = true;
      throttle.represadas += 1;
      return;
    }
    const since = now() - throttle.last;
    if (since >= timers.openOrdersThrottle) {
      void fetchOpenOrders(true);
      return;
    }
    throttle.timer = clock.set(() => {
      clearOfClicks(() => {
        throttle.timer = null;
        if (running) void fetchOpenOrders(true);
      });
    }, timers.openOrdersThrottle - since);
  }

  function deferPositions() {
    if (!running || deferTimer != null) return;
    const quiet = Math.max(0, timers.deferredPositions - (now() - store.getState().lastLocalFill));
    deferTimer = clock.set(() => {
      clearOfClicks(() => {
        deferTimer = null;
        if (running) void refreshPositions();
      });
    }, quiet + timers.deferredPositionsSlack);
  }

  // A buy or sale this window sent and has no answer for may be a fill about to be booked from it.
  const fillIsRecent = () => {
    const s = store.getState();
    const last = s.lastLocalFill;
    return (last > 0 && now() - last < timers.deferredPositions) || answerAwaited(s, now(), ORDER_ANSWER_TIMEOUT_MS);
  };

  function mergeRestFills(restFills: readonly Fill[]): Fill[] {
    const nowSec = now() / 1000;
    const limitSec = timers.localFill / 1000;
    const kept = store
      .getState()
      .localFills.filter(({ fill }) => nowSec - fill.time < limitSec && !isDuplicateFill(fill, restFills));
    store.setState({ localFills: kept });
    return [...restFills, ...kept.map((l) => l.fill)];
  }

  async function refreshPositions(): Promise<void> {
    const start = store.getState();
    const { token, opp, cond } = start.params;
    const funder = start.funder;
    if (!token || !funder) return;
    if (fillIsRecent()) {
      deferPositions();
      return;
    }
    const seq = ++positionsSeq;
    // Whatever this reading's fate, every later answer holds all the server knew when it was asked.
    const pair = positionsKey();
    if (firstPositions?.of !== pair || readingAfterConnection) firstPositions = { of: pair, at: now() };
    readingAfterConnection = false;
    try {
      let rows: Row[];
      let realized: number | null = null;
      let takerFills: Fill[] | null = null;
      if (cond) {
        const r = await p.reads.marketPnl(cond, funder);
        // An answer a newer reading overtook must not touch the fill list or the mark either.
        if (seq !== positionsSeq || !running) return;
        const patch: { approx: boolean; fills?: Fill[] } = { approx: r.approx };
        if (r.fills.length > 0) patch.fills = mergeRestFills(r.fills);
        store.setState(patch);
        if (r.taxaConhecida) takerFills = r.fills;
        rows = r.positions;
        realized = r.realized;
      } else {
        const list: unknown = await p.reads.centralPositions(funder);
        rows = Array.isArray(list) ? (list as Row[]) : [];
      }
      if (seq !== positionsSeq || !running) return;
      if (fillIsRecent()) {
        deferPositions();
        return;
      }
      const prim = sideOf(rows, token);
      const other = sideOf(rows, opp);
      const s = store.getState();
      const patch: Partial<typeof s> = {};
      if (takerFills) patch.serverTakerFills = takerFills;
      const lida: LadderPosition | null =
        prim || other
          ? { size: prim?.size ?? 0, avgPrice: prim?.avg ?? 0, oppSize: other?.size ?? 0, oppAvg: other?.avg ?? 0 }
          : null;
      const current = s.position;
      let repaired: LadderPosition | null = null;
      if (lida) {
        repaired = repairAverages(lida, current, p.currentPrice(), s.localAverage);
        const same = (a: number, b: number | undefined) => b !== undefined && within(a, b, 0);
        patch.localAverage = {
          prim: s.localAverage.prim && same(repaired.avgPrice, current?.avgPrice),
          opp: s.localAverage.opp && same(repaired.oppAvg, current?.oppAvg),
        };
      }
      const t = now();
      const held = applyHold(repaired, s.hold, t);
      patch.hold = held.hold;
      // A side the reading sets holds none of the fills booked before it.
      const kept = heldSides(repaired, s.hold, t);
      patch.booked = { prim: kept.prim ? s.booked.prim : null, opp: kept.opp ? s.booked.opp : null };
      if (!held.hold) patch.lastServerApplication = t;
      let aceito = false;
      if (realized !== null) {
        const verdict = acceptRealizedReading(s.realizedFilter, realized, t, s.realized);
        patch.realizedFilter = verdict.next;
        aceito = verdict.accept;
        if (aceito) patch.realized = realized;
      }
      patch.pnlKnown = true;
      store.setState(patch);
      store.getState().setPosition(held.pos);
      const after = store.getState();
      const medioCompletado =
        lida && repaired && (repaired.avgPrice !== lida.avgPrice || repaired.oppAvg !== lida.oppAvg)
          ? { avg: repaired.avgPrice, oppAvg: repaired.oppAvg }
          : undefined;
      p.logDiag('rest.posicao', {
        lida,
        medioCompletado,
        promessa: held.hold
          ? {
              back: held.hold.pos.size,
              lay: held.hold.pos.oppSize,
              faltaMs: held.hold.until - t,
              lastro: held.hold.kind,
            }
          : null,
        exibida: held.pos ? { back: held.pos.size, lay: held.pos.oppSize } : null,
        realizado: {
          lido: realized,
          local: s.realized,
          aceito,
          saltoEsperando: after.realizedFilter.saltoPendente?.valor,
        },
      });
      if (cond) {
        p.writePnlCache(cond, { position: after.position, realized: after.realized, approx: after.approx });
      }
    } catch {
      // The previous figures stay; the next reading tries again.
    }
  }

  function figures(): PnlFigures {
    const s = store.getState();
    return pnlFigures({ showFees: p.showFees(), ...pnlStateOf(s) }, now());
  }

  /** Decides fee coverage once and logs where the fees came from and moves of the figure shown. */
  function follow() {
    const s = store.getState();
    if (p.showFees()) {
      const coverage = decideFeeCoverage(s.feeCoverage, s.fillsSeen, s.realizedFilter, s.realized);
      if (coverage !== s.feeCoverage) store.setState({ feeCoverage: coverage });
    }
    const f = figures();
    if (f.counts) {
      const c = f.counts;
      const key = JSON.stringify([
        c.casados,
        c.soltos,
        c.aguardandoLado,
        c.semLado,
        c.legado,
        c.velhos,
        c.desmentidos,
        store.getState().serverTakerFills?.length ?? 0,
      ]);
      if (key !== lastCounts) {
        lastCounts = key;
        p.logDiag('taxa.fonte', { ...c, fills: store.getState().serverTakerFills?.length ?? 0 });
      }
    }
    if (lastShown === null || Math.abs(f.realizedPnl - lastShown) >= PNL_EPSILON) {
      p.logDiag('pnl.exibido', {
        de: lastShown,
        para: f.realizedPnl,
        bruto: store.getState().realized,
        taxa: f.fees,
        fills: store.getState().fills.length,
        semLado: f.semLado,
        aprox: f.pnlApprox,
        conhecido: f.pnlConhecido,
      });
      lastShown = f.realizedPnl;
    }
  }

  return {
    fetchOpenOrders,
    requestOrdersRefresh,
    refreshPositions,
    deferPositions,
    mergeRestFills,
    firstOrdersList: () => currentFirstList().promise,
    firstPositionsAt: () => (firstPositions?.of === positionsKey() ? firstPositions.at : null),
    connected() {
      readingAfterConnection = firstPositions != null;
      listAfterConnection = true;
    },
    markLocalRealized() {
      store.setState({ realizedFilter: markLocalRealizedChange(store.getState().realizedFilter, now()) });
    },
    figures,
    throttle,
    start() {
      running = true;
      if (unsubscribe) return;
      unsubscribe = store.subscribe(() => {
        currentFirstList();
        follow();
      });
      follow();
    },
    stop() {
      running = false;
      unsubscribe?.();
      unsubscribe = null;
      if (throttle.timer != null) clock.clear(throttle.timer);
      if (deferTimer != null) clock.clear(deferTimer);
      throttle.timer = null;
      deferTimer = null;
    },
  };
}
