import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createLadderWindowStore } from '@ladder/state/store';
import type { LadderClock } from '@ladder/state/timers';
import { matchedNetOfFailed, newOwnTradeRegistry } from './ledger';
import { createReceiver } from './receiver';
import type { UserEvent } from './userChannel';
import { seedOwnOrders } from '@ladder/state/testing';

const T = 'tok-primary-000001';
const clock: LadderClock = {
  now: () => Date.now(),
  set: (run, ms) => setTimeout(run, ms),
  clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

function setup() {
  const logDiag = vi.fn();
  const store = createLadderWindowStore(
    { logDiag, matchedNetOfFailed },
    {
      token: T,
      title: '',
      popup: false,
      opp: 'tok-opp',
      oppLabel: '',
      cond: 'c',
      ev: '',
    },
  );
  const seen: string[] = [];
  const booking = {
    onOrderEvent: vi.fn((p: Record<string, unknown>) => (seen.push(`o:${String(p.id)}:${String(p.status)}`), 'nofill' as const)),
    onTradeEvent: vi.fn((p: Record<string, unknown>) => (seen.push(`t:${String(p.id)}:${String(p.status)}`), 'filled' as const)),
  };
  let own = newOwnTradeRegistry();
  const deps = {
    store,
    clock,
    booking,
    logDiag,
    probeFeeFields: vi.fn(),
    requestOrdersRefresh: vi.fn(),
    refreshPositions: vi.fn(),
    ownTrades: { get: () => own, set: (x: typeof own) => (own = x) },
  };
  const r = createReceiver(deps);
  return { r, deps, store, seen, own: () => own };
}

const order = (id: string, status: string, token = T): UserEvent => ({
  type: 'user_order',
  token_id: token,
  status,
  payload: { id, status, asset_id: token },
});
const trade = (id: string, status: string, taker: string): UserEvent => ({
  type: 'user_trade',
  token_id: T,
  status,
  payload: { id, status, taker_order_id: taker, trader_side: 'TAKER' },
});

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('receiving', () => {
  it('events of other tokens stop after the raw log line', () => {
    const { r, deps, seen } = setup();
    r.listSettled();
    r.onEvents([order('a', 'LIVE', 'elsewhere'), order('b', 'LIVE', 'tok-opp')]);
    expect(deps.logDiag.mock.calls.filter(([t]) => t === 'ws.bruto').map(([, d]) => d.nosso)).toEqual(['fora', 'lay']);
    expect(seen).toEqual(['o:b:LIVE']);
    expect(deps.requestOrdersRefresh).toHaveBeenCalledTimes(1);
  });

  it('a filled trade reads positions 8.5 s later and is registered as own', () => {
    const { r, deps, own } = setup();
    r.listSettled();
    r.onEvents([trade('tr', 'MATCHED', 'x')]);
    expect(own().abertos.has('tr')).toBe(true);
    vi.advanceTimersByTime(8_499);
    expect(deps.refreshPositions).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(deps.refreshPositions).toHaveBeenCalledTimes(1);
  });

  it('unknown orders wait for the first list; later events of them queue behind, in arrival order', () => {
    const { r, store, seen } = setup();
    seedOwnOrders(store, { mine: ['mine'] });
    r.onEvents([order('x', 'LIVE'), order('mine', 'LIVE'), trade('tr', 'MATCHED', 'x')]);
    seedOwnOrders(store, { mine: ['mine', 'x'] }); // an ack mid-wait
    r.onEvents([order('x', 'MATCHED')]);
    expect(seen).toEqual(['o:mine:LIVE']);
    r.listSettled();
    expect(seen).toEqual(['o:mine:LIVE', 'o:x:LIVE', 't:tr:MATCHED', 'o:x:MATCHED']);
  });

  it('waits at most 5 s for the first list, and a waiting event holds back positions readings as a fill does', () => {
    const { r, seen, store } = setup();
    vi.advanceTimersByTime(1_000);
    r.onEvents([order('x', 'LIVE')]);
    expect(store.getState().lastLocalFill).toBe(Date.now());
    vi.advanceTimersByTime(4_999);
    expect(seen).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(seen).toEqual(['o:x:LIVE']);
  });
});
