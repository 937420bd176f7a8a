/**
 * A ladder window for tests, wired as the window wires its fills: the real
 * store, fill booking, receiver, positions engine and buy acknowledgement, on
 * the test's fake timers. The exchange's readings are a view the test sets;
 * the user channel is what the test hands to `send`.
 */
import { vi } from 'vitest';
import type { Fill, OpenOrderRow } from '@ladder/math/records';
import { createPositionsEngine } from '@ladder/positions/engine';
import { addPendingRow, applyOptimisticBuy } from '@ladder/send/booking';
import { readLadderParams } from '@ladder/state/params';
import * as ownOrders from '@ladder/state/ownOrders';
import { createLadderWindowStore } from '@ladder/state/store';
import { flushPromises, seedOwnOrders } from '@ladder/state/testing';
import { LADDER_TIMERS, type LadderClock } from '@ladder/state/timers';
import { quietFillBooking } from './testing';
import { matchedNetOfFailed, newOwnTradeRegistry } from './ledger';
import { createReceiver } from './receiver';
import { normaliseUserMessage } from './userChannel';

export const TOKEN = 'tok-primary-000001';
export const OPPOSITE = 'tok-opposite-00002';
const COND = '0xcond';
const FUNDER = '0xfunder';

export interface ExchangeView {
  /** Rows of the positions reading: token, size, average. */
  positions: { token_id: string; size: string; avg_price: string }[];
  realized: number;
  fills: Fill[];
  /** The open-orders list. */
  orders: OpenOrderRow[];
}

export const row = (size: number, avg: number, token = TOKEN) => ({
  token_id: token,
  size: String(size),
  avg_price: String(avg),
});

const clock: LadderClock = {
  now: () => Date.now(),
  set: (run, ms) => setTimeout(run, ms),
  clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

export interface TestWindowOptions {
  /** Orders the window placed itself before the test begins. */
  mine?: string[];
  view?: Partial<ExchangeView>;
  /** How long a positions reading takes to answer (ms); it answers what the exchange showed when asked. */
  readLatency?: number;
  /** What the exchange answers a reading asked at a time (ms); `view` otherwise. */
  exchange?: (askedAt: number, what: 'positions' | 'orders') => ExchangeView;
}

type PositionsReads = Parameters<typeof createPositionsEngine>[0]['reads'];

export interface WiringOptions {
  /** The exchange's readings, as the positions engine asks for them. */
  reads: PositionsReads;
  /** Orders the window placed itself before the test begins. */
  mine?: string[];
  /** The window's address query; the pair without its opposite token by default. */
  query?: string;
  /** Sounds the booking plays, in order; none when absent. */
  sounds?: string[];
}

/**
 * The window's fills as the window wires them: store, positions engine, fill booking and
 * receiver, started, with the readings and list at connection asked for.
 */
export function wireTestWindow(o: WiringOptions) {
  const logDiag = () => {};
  const store = createLadderWindowStore(
    { logDiag, matchedNetOfFailed },
    readLadderParams(o.query ?? `?token=${TOKEN}&cond=${COND}`),
  );
  store.getState().setFunder(FUNDER);
  if (o.mine) seedOwnOrders(store, { mine: o.mine });
  const engine = createPositionsEngine({
    store,
    clock,
    timers: LADDER_TIMERS,
    reads: o.reads,
    logDiag,
    toast: () => {},
    texts: () => ({ erroBuscarOrdens: 'Erro ao buscar ordens' }),
    showFees: () => false,
    currentPrice: () => 0,
    writePnlCache: () => {},
  });
  const sounds = o.sounds;
  const booking = quietFillBooking(store, {
    clock,
    markLocalRealized: engine.markLocalRealized,
    soundOn: () => sounds !== undefined,
    playFillSound: () => sounds?.push('fill'),
    playCloseSound: () => sounds?.push('close'),
    refreshPositions: () => void engine.refreshPositions(),
    firstPositionsAt: engine.firstPositionsAt,
  });
  let own = newOwnTradeRegistry();
  const receiver = createReceiver({
    store,
    clock,
    booking,
    logDiag,
    probeFeeFields: () => {},
    requestOrdersRefresh: engine.requestOrdersRefresh,
    refreshPositions: () => void engine.refreshPositions(),
    ownTrades: { get: () => own, set: (x) => (own = x) },
  });
  engine.start();
  void engine.firstOrdersList().then(() => receiver.listSettled());
  // The window's readings at connection.
  void engine.refreshPositions();
  void engine.fetchOpenOrders(false);
  const ctx = { store, now: () => clock.now(), logDiag };
  const stop = () => {
    receiver.stop();
    booking.stop();
    engine.stop();
  };
  return { store, engine, booking, receiver, ctx, stop };
}

/** Opens the window: its first reading and list are answered from `view` before this resolves. */
export async function openTestWindow(o: TestWindowOptions = {}) {
  const view: ExchangeView = { positions: [], realized: 0, fills: [], orders: [], ...o.view };
  // A reading answers what the exchange showed when it was asked.
  const snapshot = (what: 'positions' | 'orders') => (o.exchange ? o.exchange(Date.now(), what) : structuredClone(view));
  const { store, engine, receiver, ctx, stop } = wireTestWindow({
    mine: o.mine,
    query: `?token=${TOKEN}&opp=${OPPOSITE}&cond=${COND}`,
    reads: {
      sharedOpenOrders: async () => ({ ordens: snapshot('orders').orders, fonte: 'propria' as const }),
      centralOpenOrders: async () => [],
      marketPnl: async () => {
        const v = snapshot('positions');
        if (o.readLatency) await new Promise((r) => setTimeout(r, o.readLatency));
        return { positions: v.positions, realized: v.realized, fills: v.fills, approx: false, taxaConhecida: false };
      },
      centralPositions: async () => [],
    },
  });
  await flushPromises(10);

  return {
    store,
    engine,
    view,
    /** User-channel messages, as the socket would deliver them. */
    send(...msgs: unknown[]) {
      for (const m of msgs) receiver.onEvents(normaliseUserMessage(m));
    },
    /** A buy sent under a temporary key, in flight until its answer. */
    sent(key: string, buy: { token?: string; size: number; price?: number }) {
      const at = Date.now();
      const inFlight = { token: buy.token ?? TOKEN, size: buy.size, at };
      store.setState({ ownOrders: ownOrders.setInFlightBuy(store.getState().ownOrders, key, inFlight, buy.price) });
    },
    /** The answer to an order this window sent (under `sentAs`, when it was sent through `sent`). */
    answer(a: {
      id: string;
      sentAs?: string;
      status: string;
      token?: string;
      price: number;
      size: number;
      side: 'BUY' | 'SELL';
      making?: string;
      taking?: string;
      /** Past the answer's time limit: its fill may be in a reading already, so only its row is added. */
      late?: boolean;
    }) {
      const answer = { success: true, orderID: a.id, status: a.status, makingAmount: a.making, takingAmount: a.taking };
      const token = a.token ?? TOKEN;
      if (a.sentAs) store.setState({ ownOrders: ownOrders.rekey(store.getState().ownOrders, a.sentAs, a.id) });
      addPendingRow(ctx, answer, token, a.price, a.size, a.side);
      if (a.side === 'BUY' && !a.late) applyOptimisticBuy(ctx, answer, token, a.price, a.size);
    },
    /** The channel came back: the window reads positions and open orders as it does then. */
    reconnected() {
      engine.connected();
      void engine.refreshPositions();
      void engine.fetchOpenOrders(true, 2_000);
    },
    read: () => void engine.refreshPositions(),
    list: () => void engine.fetchOpenOrders(true),
    async advance(ms: number) {
      await vi.advanceTimersByTimeAsync(ms);
      await flushPromises(10);
    },
    shown() {
      const s = store.getState();
      const p = s.position;
      return { size: p?.size ?? 0, avg: p?.avgPrice ?? 0, opp: p?.oppSize ?? 0, oppAvg: p?.oppAvg ?? 0, realized: s.realized };
    },
    close: stop,
  };
}

export type TestWindow = Awaited<ReturnType<typeof openTestWindow>>;
