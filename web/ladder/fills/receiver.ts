/**
 * What the window does with each user-channel event: the raw log line, the
 * pair filter, the trade log, the booking and the positions readings that
 * follow. Events of orders the window cannot yet tell as the trader's wait
 * for the first open-orders list (at most 5 s), so an order placed before the
 * window is seeded from that list before its events count; later events of
 * the same order or trade queue behind them, keeping their order.
 */
import type { DiagTag } from '@app/diag';
import { cutId } from '@app/diag';
import { feeFor } from '@ladder/math/fees';
import { toNumber } from '@ladder/math/numbers';
import type { LadderWindowStore } from '@ladder/state/store';
import type { LadderClock, TimerHandle } from '@ladder/state/timers';
import { LADDER_TIMERS } from '@ladder/state/timers';
import type { FillBooking } from './booking';
import { registrar, type OwnTradeRegistry } from './ledger';
import type { UserEvent } from './userChannel';

export const FIRST_LIST_WAIT_MS = 5_000;

export interface ReceiverDeps {
  store: LadderWindowStore;
  clock: LadderClock;
  booking: Pick<FillBooking, 'onOrderEvent' | 'onTradeEvent'>;
  logDiag(tag: DiagTag, data?: unknown): void;
  probeFeeFields(tag: DiagTag, record: unknown, member?: string): void;
  requestOrdersRefresh(): void;
  refreshPositions(): void;
  ownTrades: { get(): OwnTradeRegistry; set(r: OwnTradeRegistry): void };
}

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);
const str = (v: unknown) => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');
const FEE_FIELD = /fee/i;

export function createReceiver(d: ReceiverDeps) {
  const { store, clock } = d;
  const st = () => store.getState();
  let settled = false;
  let queue: { keys: string[]; run: () => void }[] = [];
  let waitTimer: TimerHandle | null = null;
  const timers = new Set<TimerHandle>();

  function later(ms: number, run: () => void) {
    const h = clock.set(() => {
      timers.delete(h);
      run();
    }, ms);
    timers.add(h);
  }

  function positionsAt(delays: readonly number[]) {
    for (const ms of delays) {
      if (ms === 0) d.refreshPositions();
      else later(ms, () => d.refreshPositions());
    }
  }

  /** Order ids an event books into, and the keys that keep one order's or one trade's events in order. */
  function idsOf(e: UserEvent): { orders: string[]; keys: string[] } {
    const p = e.payload;
    if (e.type === 'user_order') {
      const id = str(p.id);
      return { orders: id ? [id] : [], keys: id ? [`o:${id}`] : [] };
    }
    const orders =
      str(p.trader_side).toUpperCase() === 'MAKER'
        ? (Array.isArray(p.maker_orders) ? p.maker_orders : [])
            .filter(isRec)
            .map((m) => str(m.order_id))
            .filter(Boolean)
        : [str(p.taker_order_id)].filter(Boolean);
    return { orders, keys: [`t:${str(p.id)}`, ...orders.map((o) => `o:${o}`)] };
  }

  function handle(e: UserEvent) {
    const p = e.payload;
    if (e.type === 'user_trade') {
      d.probeFeeFields('ws.trade.campos', p, 'maker_orders');
      d.ownTrades.set(registrar(d.ownTrades.get(), str(p.id), e.status, d.clock.now()));
      const size = toNumber(str(p.size));
      const price = toNumber(str(p.price));
      const taxas = Object.fromEntries(Object.entries(p).filter(([k]) => FEE_FIELD.test(k)));
      d.logDiag('ws.trade', {
        id: cutId(str(p.id)),
        status: e.status,
        side: str(p.side),
        size,
        preco: price,
        ladoLiquidez: str(p.trader_side),
        taxaBps: p.fee_rate_bps ?? null,
        taxas,
        taxaEstimada: feeFor(size, price, st().feeDescriptor, str(p.trader_side).toUpperCase() === 'TAKER'),
        taker: cutId(str(p.taker_order_id)),
        makers: Array.isArray(p.maker_orders) ? p.maker_orders.length : 0,
      });
      if (d.booking.onTradeEvent(p) === 'filled') positionsAt([LADDER_TIMERS.positionsAfterFill]);
      return;
    }
    const r = d.booking.onOrderEvent(p);
    if (r === 'filled') positionsAt([LADDER_TIMERS.positionsAfterFill]);
    else if (r === 'unhandled') positionsAt(LADDER_TIMERS.unhandledOrderEvent);
  }

  function flush() {
    if (waitTimer != null) clock.clear(waitTimer);
    waitTimer = null;
    const q = queue;
    queue = [];
    for (const item of q) item.run();
  }

  function dispatch(e: UserEvent) {
    const { orders, keys } = idsOf(e);
    const waiting = new Set(queue.flatMap((q) => q.keys));
    const mustWait = !settled && orders.some((id) => !st().isMyOrder(id));
    if (mustWait || keys.some((k) => waiting.has(k))) {
      queue.push({ keys, run: () => handle(e) });
      // A waiting event may be a fill about to be booked: positions readings wait as after a fill,
      // or one showing it meanwhile would have the fill booked a second time on top of it.
      store.setState({ lastLocalFill: clock.now() });
      if (waitTimer == null && !settled) waitTimer = clock.set(flush, FIRST_LIST_WAIT_MS);
      return;
    }
    handle(e);
  }

  return {
    onEvents(events: readonly UserEvent[]) {
      const { token, opp } = st().params;
      for (const e of events) {
        const nosso = e.token_id === token ? 'back' : opp && e.token_id === opp ? 'lay' : 'fora';
        d.logDiag('ws.bruto', { tipo: e.type, token: cutId(e.token_id), status: e.status, nosso });
        if (nosso === 'fora') continue;
        d.requestOrdersRefresh();
        dispatch(e);
      }
    },
    /** The first open-orders list of the pair was applied, or its read failed. */
    listSettled() {
      settled = true;
      flush();
    },
    /** A new token or market: wait for its first list again. */
    resetForMarket() {
      settled = false;
    },
    stop() {
      for (const h of timers) clock.clear(h);
      timers.clear();
      if (waitTimer != null) clock.clear(waitTimer);
      waitTimer = null;
      queue = [];
    },
  };
}

export type Receiver = ReturnType<typeof createReceiver>;
