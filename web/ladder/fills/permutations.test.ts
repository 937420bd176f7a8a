import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushFillsSeen, readFillsSeen, saveFillsSeenSoon } from '@ladder/caches';
import { createLadderWindowStore } from '@ladder/window/store';
import type { LadderClock } from '@ladder/window/timers';
import { createFillBooking } from './booking';
import { matchedNetOfFailed, newOwnTradeRegistry } from './ledger';
import { createReceiver } from './receiver';
import { normaliseUserMessage } from './userChannel';

const T = 'tok-primary-000001';
const ORDER = '0xorder000001';

const clock: LadderClock = {
  now: () => Date.now(),
  set: (run, ms) => setTimeout(run, ms),
  clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

interface Frame {
  name: string;
  msg?: unknown;
  /** The first open-orders list: its rows, seeded before the list counts as read. */
  list?: { id: string; size_matched: string }[];
}

function* permutations<X>(xs: readonly X[]): Generator<X[]> {
  if (xs.length <= 1) {
    yield [...xs];
    return;
  }
  for (let i = 0; i < xs.length; i++) {
    const rest = [...xs.slice(0, i), ...xs.slice(i + 1)];
    for (const p of permutations(rest)) yield [xs[i]!, ...p];
  }
}

/** A fresh window fed one ordering of the frames. */
function replay(frames: readonly Frame[], mine: readonly string[], listFirst = true) {
  const logDiag = () => {};
  const store = createLadderWindowStore(
    { logDiag, matchedNetOfFailed },
    {
      token: T,
      title: '',
      popup: false,
      opp: '',
      oppLabel: '',
      cond: 'c',
      ev: '',
    },
  );
  store.setState({ myOrderIds: new Set(mine) });
  // The fills seen go to storage as the window saves them.
  localStorage.clear();
  store.subscribe((st, prev) => {
    if (st.fillsSeen !== prev.fillsSeen) saveFillsSeenSoon('c', st.fillsSeen);
  });
  const sounds: string[] = [];
  const booking = createFillBooking({
    store,
    clock,
    logDiag,
    releaseReservation: () => {},
    placementSeen: () => {},
    markLocalRealized: () => {},
    soundOn: () => true,
    playFillSound: () => sounds.push('fill'),
    playCloseSound: () => sounds.push('close'),
    refreshPositions: () => {},
    bookLive: () => true,
    bookHasSize: () => true,
    bookEventCounters: () => null,
    ressincronizar: () => {},
    firstPositionsAt: () => null,
  });
  let own = newOwnTradeRegistry();
  const r = createReceiver({
    store,
    clock,
    booking,
    logDiag,
    probeFeeFields: () => {},
    requestOrdersRefresh: () => {},
    refreshPositions: () => {},
    ownTrades: { get: () => own, set: (x) => (own = x) },
  });
  if (listFirst) r.listSettled();
  let maxSize = 0;
  for (const f of frames) {
    if (f.list) {
      for (const row of f.list) store.getState().seedUnplacedOrder(row);
      r.listSettled();
    } else r.onEvents(normaliseUserMessage(f.msg));
    maxSize = Math.max(maxSize, store.getState().position?.size ?? 0);
  }
  r.stop();
  booking.stop();
  flushFillsSeen();
  return { s: store.getState(), sounds, maxSize, stored: readFillsSeen('c') };
}

const orderEv = (matched: string, price = '0.52') => ({
  event_type: 'order',
  id: ORDER,
  asset_id: T,
  side: 'BUY',
  price,
  original_size: '20',
  size_matched: matched,
  status: 'MATCHED',
  type: 'UPDATE',
});
const tradeEv = (id: string, status: string, price: string, hash?: string) => ({
  event_type: 'trade',
  id,
  status,
  side: 'BUY',
  size: '10',
  price,
  asset_id: T,
  trader_side: 'TAKER',
  taker_order_id: ORDER,
  maker_orders: [{ order_id: `0xm-${id}`, asset_id: T, side: 'SELL', matched_amount: '10', price }],
  ...(hash ? { transaction_hash: hash } : {}),
});

const before = (order: Frame[], a: string, b: string) =>
  order.findIndex((f) => f.name === a) < order.findIndex((f) => f.name === b);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('every ordering of one fill books the truth once', () => {
  it('a taker BUY of 10 filled at 0.51 against 0.52, with duplicates', () => {
    const frames: Frame[] = [
      { name: 'O', msg: orderEv('10') },
      { name: "O'", msg: orderEv('10') },
      { name: 'M', msg: tradeEv('tr1', 'MATCHED', '0.51') },
      { name: "M'", msg: [tradeEv('tr1', 'MATCHED', '0.51')] },
      { name: 'N', msg: { type: 'trade', payload: tradeEv('tr1', 'MINED', '0.51', '0xh') } },
      { name: 'C', msg: tradeEv('tr1', 'CONFIRMED', '0.51', '0xh') },
    ];
    let runs = 0;
    for (const order of permutations(frames)) {
      if (!before(order, 'M', 'N') || !before(order, 'N', 'C') || !before(order, 'O', "O'") || !before(order, 'M', "M'"))
        continue;
      runs += 1;
      const { s, sounds, maxSize, stored } = replay(order, [ORDER]);
      const label = order.map((f) => f.name).join(' ');
      expect([...stored], label).toEqual([...s.fillsSeen]);
      expect(s.position?.size, label).toBeCloseTo(10, 9);
      expect(Math.abs(s.position!.avgPrice - 0.51), label).toBeLessThan(1e-9);
      expect(s.counted.get(ORDER), label).toBe(10);
      expect([...s.fillsSeen.keys()], label).toEqual([`tr1:${ORDER}`]);
      expect(s.fillsSeen.get(`tr1:${ORDER}`)?.h, label).toBe('0xh');
      expect(s.localFills, label).toHaveLength(1);
      expect(sounds, label).toEqual(['fill']);
      expect(maxSize, label).toBeLessThanOrEqual(10 + 1e-9);
    }
    expect(runs).toBeGreaterThan(0);
  });

  it('a trade turning FAILED after MATCHED, then another trade filling the order', () => {
    const frames: Frame[] = [
      { name: 'O1', msg: orderEv('10', '0.5') },
      { name: 'O2', msg: orderEv('20', '0.5') },
      { name: 'AM', msg: tradeEv('trA', 'MATCHED', '0.5') },
      { name: 'AF', msg: tradeEv('trA', 'FAILED', '0.5') },
      { name: "AM'", msg: tradeEv('trA', 'MATCHED', '0.5') },
      { name: 'BM', msg: tradeEv('trB', 'MATCHED', '0.5') },
    ];
    let runs = 0;
    for (const order of permutations(frames)) {
      if (!before(order, 'O1', 'O2') || !before(order, 'AM', 'AF') || !before(order, 'AM', "AM'")) continue;
      runs += 1;
      const { s, maxSize, stored } = replay(order, [ORDER]);
      const label = order.map((f) => f.name).join(' ');
      expect([...stored], label).toEqual([...s.fillsSeen]);
      expect([...stored.keys()], label).toEqual([`trB:${ORDER}`]);
      expect(s.position?.size, label).toBeCloseTo(10, 9);
      expect(s.position?.avgPrice, label).toBeCloseTo(0.5, 9);
      expect(
        s.localFills.map((l) => l.id),
        label,
      ).toEqual([`trB:${ORDER}`]);
      expect(maxSize, label).toBeLessThanOrEqual(20 + 1e-9);
    }
    expect(runs).toBeGreaterThan(0);
  });

  it('an order placed before the window, 10 matched in its first list, filling 5', () => {
    const frames: Frame[] = [
      { name: 'L', list: [{ id: ORDER, size_matched: '10' }] },
      { name: 'O', msg: orderEv('15', '0.4') },
      { name: "O'", msg: orderEv('15', '0.4') },
      { name: 'M', msg: { ...tradeEv('trP', 'MATCHED', '0.4'), size: '5', maker_orders: [] } },
      { name: 'N', msg: { ...tradeEv('trP', 'MINED', '0.4', '0xp'), size: '5', maker_orders: [] } },
    ];
    let runs = 0;
    for (const order of permutations(frames)) {
      if (!before(order, 'O', "O'") || !before(order, 'M', 'N')) continue;
      runs += 1;
      const { s, sounds } = replay(order, [], false);
      const label = order.map((f) => f.name).join(' ');
      expect(s.position?.size, label).toBeCloseTo(5, 9);
      expect(s.position?.avgPrice, label).toBeCloseTo(0.4, 9);
      expect(s.counted.get(ORDER), label).toBe(15);
      expect(sounds, label).toEqual(['fill']);
    }
    expect(runs).toBeGreaterThan(0);
  });
});
