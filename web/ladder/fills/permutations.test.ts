import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushFillsSeen, readFillsSeen, saveFillsSeenSoon } from '@ladder/caches';
import { addPendingRow, applyOptimisticBuy } from '@ladder/send/booking';
import type { Fill, OpenOrderRow } from '@ladder/math/records';
import { createLadderWindowStore } from '@ladder/state/store';
import { countedIn, flushPromises, seedOwnOrders } from '@ladder/state/testing';
import { LADDER_TIMERS, type LadderClock } from '@ladder/state/timers';
import { drawHistory, exchangeAt, exchangeFigures } from './generatedHistories';
import { matchedNetOfFailed, newOwnTradeRegistry } from './ledger';
import { createReceiver } from './receiver';
import { normaliseUserMessage } from './userChannel';
import { OPPOSITE, TOKEN, openTestWindow, wireTestWindow } from './testWindow';
import { quietFillBooking } from './testing';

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
  seedOwnOrders(store, { mine });
  // The fills seen go to storage as the window saves them.
  localStorage.clear();
  store.subscribe((st, prev) => {
    if (st.fillsSeen !== prev.fillsSeen) saveFillsSeenSoon('c', st.fillsSeen);
  });
  const sounds: string[] = [];
  const booking = quietFillBooking(store, {
    clock,
    logDiag,
    soundOn: () => true,
    playFillSound: () => sounds.push('fill'),
    playCloseSound: () => sounds.push('close'),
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
      expect(countedIn(s, ORDER), label).toBe(10);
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
      expect(countedIn(s, ORDER), label).toBe(15);
      expect(sounds, label).toEqual(['fill']);
    }
    expect(runs).toBeGreaterThan(0);
  });
});

// ---- the same fills with the window's readings ---------------------------------------------------
//
// A fresh window per ordering: the real store, booking, receiver and positions reading, the reads
// scripted. The data API answers its stale figures until a "caught up" frame, and from then on the
// truth; the first open-orders list answers when its frame comes (else at once). Frames come 400 ms
// apart, so the first list is always within the receiver's 5 s wait.

const FRAME_GAP_MS = 400;
/** A thousand replays each: room for a loaded machine. */
const SAMPLE_TIMEOUT_MS = 120_000;

interface ServerView {
  positions: { token_id: string; size: string; avg_price: string }[];
  realized: number;
  fills: Fill[];
}

interface Step {
  name: string;
  /** Frames this one always follows (when they are in the run). */
  after?: string[];
  msg?: unknown;
  ack?: { status: string; price: number; size: number; side: 'BUY' | 'SELL'; making?: string; taking?: string };
  /** The order's answer is a gateway's 5xx: nothing is booked from it, and the window reads at once. */
  gateway?: true;
  /** The first open-orders list answers. */
  list?: true;
  /** A positions reading; "caught" from now on answers the truth. */
  read?: 'stale' | 'caught';
}

interface Scenario {
  stale: ServerView;
  truth: ServerView;
  /** The open-orders list the exchange gives. */
  list: OpenOrderRow[];
  /** The first list only answers at its frame. */
  listAtFrame?: boolean;
  /** Orders the window placed itself before the frames. */
  mine?: string[];
  steps: Step[];
}

/** A small seeded generator, so a failing ordering can be replayed. */
function seeded(seed: number) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** One ordering that keeps every `after`, drawn by `rand`. */
function drawOrder(steps: readonly Step[], rand: () => number): Step[] {
  const names = new Set(steps.map((s) => s.name));
  const left = [...steps];
  const placed = new Set<string>();
  const out: Step[] = [];
  while (left.length > 0) {
    const ready = left.filter((s) => (s.after ?? []).every((a) => !names.has(a) || placed.has(a)));
    const pick = ready[Math.floor(rand() * ready.length)];
    out.push(pick);
    placed.add(pick.name);
    left.splice(left.indexOf(pick), 1);
  }
  return out;
}

async function replayWithReadings(sc: Scenario, order: readonly Step[]) {
  let caught = false;
  let listOut = !sc.listAtFrame;
  const listWaiting: (() => void)[] = [];
  const listAnswer = () => ({ ordens: sc.list, fonte: 'propria' as const });
  const sounds: string[] = [];
  const {
    store,
    engine,
    receiver: r,
    ctx,
    stop,
  } = wireTestWindow({
    mine: sc.mine ?? [],
    sounds,
    reads: {
      sharedOpenOrders: () =>
        listOut ? Promise.resolve(listAnswer()) : new Promise((res) => listWaiting.push(() => res(listAnswer()))),
      centralOpenOrders: async () => [],
      marketPnl: async () => {
        const v = caught ? sc.truth : sc.stale;
        return { positions: v.positions, realized: v.realized, fills: v.fills, approx: false, taxaConhecida: false };
      },
      centralPositions: async () => [],
    },
  });
  await flushPromises(10);
  let maxSize = 0;
  let minSize = Infinity;
  const watch = () => {
    const size = store.getState().position?.size ?? 0;
    maxSize = Math.max(maxSize, size);
    minSize = Math.min(minSize, size);
  };
  const unwatch = store.subscribe(watch);
  for (const f of order) {
    await vi.advanceTimersByTimeAsync(FRAME_GAP_MS);
    if (f.msg) r.onEvents(normaliseUserMessage(f.msg));
    if (f.ack) {
      const { status, price, size, side, making, taking } = f.ack;
      const answer = { success: true, orderID: ORDER, status, makingAmount: making, takingAmount: taking };
      addPendingRow(ctx, answer, T, price, size, side);
      if (side === 'BUY') applyOptimisticBuy(ctx, answer, T, price, size);
    }
    if (f.gateway) {
      void engine.fetchOpenOrders(false);
      void engine.refreshPositions();
    }
    if (f.list) {
      listOut = true;
      for (const go of listWaiting.splice(0)) go();
    }
    if (f.read) {
      if (f.read === 'caught') caught = true;
      void engine.refreshPositions();
    }
    await flushPromises(10);
  }
  // Long enough for the readings deferred by the last fill, then two polls 6 s apart (a jump in
  // the realized figure read twice that far apart passes its filter): all well within the hold.
  await vi.advanceTimersByTimeAsync(10_000);
  for (let i = 0; i < 2; i++) {
    void engine.refreshPositions();
    await vi.advanceTimersByTimeAsync(6_000);
  }
  unwatch();
  const s = store.getState();
  stop();
  return { s, sounds, maxSize, minSize };
}

const row = (size: number, avg: number) => ({ token_id: T, size: String(size), avg_price: String(avg) });
const NOTHING: ServerView = { positions: [], realized: 0, fills: [] };

/**
 * Runs `runs` orderings drawn from `seed` of the scenario `make` gives for a window opened at t0 (ms):
 * half with the data API catching up, half with it stale to the end, unless `staleToo` is false.
 */
async function eachOrdering(
  make: (t0: number) => Scenario,
  check: (out: Awaited<ReturnType<typeof replayWithReadings>>, caughtUp: boolean, label: string) => void,
  opts: { runs?: number; seed?: number; staleToo?: boolean } = {},
) {
  const rand = seeded(opts.seed ?? 7);
  const runs = opts.runs ?? 1_000;
  for (let i = 0; i < runs; i++) {
    const sc = make(Date.now());
    const caughtUp = !(opts.staleToo ?? true) || i % 2 === 0;
    const steps = caughtUp ? sc.steps : sc.steps.filter((f) => f.read !== 'caught');
    const order = drawOrder(steps, rand);
    const label = `${caughtUp ? 'caught up' : 'stale'}: ${order.map((f) => f.name).join(' ')}`;
    check(await replayWithReadings(sc, order), caughtUp, label);
  }
}

interface Truth {
  size: number;
  avg: number;
  realized: number;
  counted: number;
  /** Fills-seen keys with the hash each must carry. */
  keys: Record<string, string>;
  /** The keys booked in this window, each with one local fill until a reading lists it. */
  local: string[];
  sounds: string[];
  /** The most a side may show at any step. */
  gross: number;
}

function expectTruth(out: Awaited<ReturnType<typeof replayWithReadings>>, t: Truth, caughtUp: boolean, label: string) {
  const { s, sounds, maxSize, minSize } = out;
  const size = s.position?.size ?? 0;
  expect(Math.abs(size - t.size), `size · ${label}`).toBeLessThan(1e-9);
  if (t.size > 0) expect(Math.abs(s.position!.avgPrice - t.avg), `average · ${label}`).toBeLessThan(1e-9);
  expect(Math.abs(s.realized - t.realized), `realized · ${label}`).toBeLessThan(1e-9);
  expect(countedIn(s, ORDER), `counted · ${label}`).toBe(t.counted);
  expect(Object.fromEntries([...s.fillsSeen].map(([k, e]) => [k, e.h])), `fills seen · ${label}`).toEqual(t.keys);
  const perKey = t.local.map((k) => s.localFills.filter((l) => l.id === k).length);
  if (caughtUp) expect(Math.max(0, ...perKey), `local fills · ${label}`).toBeLessThanOrEqual(1);
  else expect(perKey, `local fills · ${label}`).toEqual(t.local.map(() => 1));
  expect(s.localFills.length, `local fills · ${label}`).toBeLessThanOrEqual(t.local.length);
  expect(sounds, `sounds · ${label}`).toEqual(t.sounds);
  expect(maxSize, `largest step · ${label}`).toBeLessThanOrEqual(t.gross + 1e-9);
  expect(minSize, `smallest step · ${label}`).toBeGreaterThanOrEqual(-1e-9);
}

const fillAt = (t0: number, side: 'BUY' | 'SELL', size: number, price: number, hash: string): Fill => ({
  time: Math.floor(t0 / 1000),
  asset: T,
  side,
  size,
  price,
  hash,
});
const order = (over: Record<string, unknown>) => ({
  event_type: 'order',
  id: ORDER,
  asset_id: T,
  side: 'BUY',
  type: 'UPDATE',
  status: 'LIVE',
  ...over,
});
/** A trade where my resting order was the maker. */
const makerTrade = (id: string, status: string, mySide: 'BUY' | 'SELL', size: number, price: string, extra = {}) => ({
  event_type: 'trade',
  id,
  status,
  side: mySide === 'BUY' ? 'SELL' : 'BUY',
  size: String(size),
  price,
  asset_id: T,
  trader_side: 'MAKER',
  taker_order_id: `0xtaker-${id}`,
  maker_orders: [
    { order_id: ORDER, asset_id: T, side: mySide, matched_amount: String(size), price },
    { order_id: `0xsomeone-${id}`, asset_id: T, side: mySide, matched_amount: '3', price },
  ],
  ...extra,
});

describe('every ordering, with open-order lists and positions readings stale or caught up, books the truth once', () => {
  it(
    'a taker BUY of 10 proven by a "matched" acknowledgement, filled at 0.51 against 0.52',
    async () => {
      const make = (t0: number): Scenario => ({
        stale: NOTHING,
        truth: { positions: [row(10, 0.51)], realized: 0, fills: [fillAt(t0, 'BUY', 10, 0.51, '0xh')] },
        list: [],
        steps: [
          { name: 'A', ack: { status: 'matched', price: 0.52, size: 10, side: 'BUY', making: '5.1', taking: '10' } },
          { name: 'O', msg: order({ price: '0.52', original_size: '10', size_matched: '10', status: 'MATCHED' }) },
          { name: "O'", after: ['O'], msg: order({ price: '0.52', original_size: '10', size_matched: '10', status: 'MATCHED' }) },
          { name: 'M', msg: tradeEv('tr1', 'MATCHED', '0.51') },
          { name: "M'", after: ['M'], msg: tradeEv('tr1', 'MATCHED', '0.51') },
          { name: 'N', after: ['M'], msg: tradeEv('tr1', 'MINED', '0.51', '0xh') },
          { name: 'C', after: ['N'], msg: tradeEv('tr1', 'CONFIRMED', '0.51', '0xh') },
          { name: 'P', read: 'stale' },
          { name: "P'", read: 'stale' },
          { name: 'PF', after: ['O', 'M', 'N', 'C'], read: 'caught' },
        ],
      });
      const key = `tr1:${ORDER}`;
      await eachOrdering(make, (out, caughtUp, label) =>
        expectTruth(
          out,
          { size: 10, avg: 0.51, realized: 0, counted: 10, keys: { [key]: '0xh' }, local: [key], sounds: ['fill'], gross: 10 },
          caughtUp,
          label,
        ),
      );
    },
    SAMPLE_TIMEOUT_MS,
  );

  it.each([
    ['acknowledged "live"', { name: 'A', ack: { status: 'live', price: 0.45, size: 20, side: 'BUY' } }],
    ['answered by a gateway 503', { name: 'G', gateway: true }],
  ] as const satisfies readonly (readonly [string, Step])[])(
    'a resting BUY of 20, %s, filled 5, then 15, as maker',
    async (_answered, answer) => {
      const make = (t0: number): Scenario => ({
        stale: NOTHING,
        truth: {
          positions: [row(20, 0.45)],
          realized: 0,
          fills: [fillAt(t0, 'BUY', 5, 0.45, '0xh1'), fillAt(t0, 'BUY', 15, 0.45, '0xh2')],
        },
        list: [],
        steps: [
          answer,
          { name: 'PL', msg: order({ price: '0.45', original_size: '20', size_matched: '0', type: 'PLACEMENT' }) },
          { name: 'U1', after: ['PL'], msg: order({ price: '0.45', original_size: '20', size_matched: '5' }) },
          {
            name: 'U2',
            after: ['U1'],
            msg: order({ price: '0.45', original_size: '20', size_matched: '20', status: 'MATCHED' }),
          },
          {
            name: "U2'",
            after: ['U2'],
            msg: order({ price: '0.45', original_size: '20', size_matched: '20', status: 'MATCHED' }),
          },
          { name: 'M1', after: ['PL'], msg: makerTrade('t1', 'MATCHED', 'BUY', 5, '0.45') },
          { name: "M1'", after: ['M1'], msg: makerTrade('t1', 'MATCHED', 'BUY', 5, '0.45') },
          { name: 'N1', after: ['M1'], msg: makerTrade('t1', 'MINED', 'BUY', 5, '0.45', { transaction_hash: '0xh1' }) },
          { name: 'M2', after: ['PL'], msg: makerTrade('t2', 'MATCHED', 'BUY', 15, '0.45') },
          { name: 'C2', after: ['M2'], msg: makerTrade('t2', 'CONFIRMED', 'BUY', 15, '0.45', { transaction_hash: '0xh2' }) },
          { name: 'P', read: 'stale' },
          { name: 'PF', after: ['U2', 'M1', 'N1', 'M2', 'C2'], read: 'caught' },
        ],
      });
      const [k1, k2] = [`t1:${ORDER}`, `t2:${ORDER}`];
      await eachOrdering(make, (out, caughtUp, label) =>
        expectTruth(
          out,
          {
            size: 20,
            avg: 0.45,
            realized: 0,
            counted: 20,
            keys: { [k1]: '0xh1', [k2]: '0xh2' },
            local: [k1, k2],
            sounds: ['fill', 'fill'],
            gross: 20,
          },
          caughtUp,
          label,
        ),
      );
    },
    SAMPLE_TIMEOUT_MS,
  );

  it(
    'a resting SELL of 10 held at 0.40 filled at 0.55, its acknowledgement among the frames',
    async () => {
      const make = (t0: number): Scenario => ({
        stale: { positions: [row(10, 0.4)], realized: 0, fills: [] },
        truth: { positions: [], realized: 1.5, fills: [fillAt(t0, 'SELL', 10, 0.55, '0xs')] },
        list: [],
        steps: [
          { name: 'A', ack: { status: 'live', price: 0.55, size: 10, side: 'SELL' } },
          { name: 'PL', msg: order({ side: 'SELL', price: '0.55', original_size: '10', size_matched: '0', type: 'PLACEMENT' }) },
          {
            name: 'U',
            after: ['PL'],
            msg: order({ side: 'SELL', price: '0.55', original_size: '10', size_matched: '10', status: 'MATCHED' }),
          },
          {
            name: "U'",
            after: ['U'],
            msg: order({ side: 'SELL', price: '0.55', original_size: '10', size_matched: '10', status: 'MATCHED' }),
          },
          { name: 'M', after: ['PL'], msg: makerTrade('ts', 'MATCHED', 'SELL', 10, '0.55') },
          { name: "M'", after: ['M'], msg: makerTrade('ts', 'MATCHED', 'SELL', 10, '0.55') },
          { name: 'N', after: ['M'], msg: makerTrade('ts', 'MINED', 'SELL', 10, '0.55', { transaction_hash: '0xs' }) },
          { name: 'C', after: ['N'], msg: makerTrade('ts', 'CONFIRMED', 'SELL', 10, '0.55', { transaction_hash: '0xs' }) },
          { name: 'P', read: 'stale' },
          { name: "P'", read: 'stale' },
          { name: 'PF', after: ['U', 'M', 'N', 'C'], read: 'caught' },
        ],
      });
      const key = `ts:${ORDER}`;
      await eachOrdering(make, (out, caughtUp, label) =>
        expectTruth(
          out,
          { size: 0, avg: 0, realized: 1.5, counted: 10, keys: { [key]: '0xs' }, local: [key], sounds: ['close'], gross: 10 },
          caughtUp,
          label,
        ),
      );
    },
    SAMPLE_TIMEOUT_MS,
  );

  it(
    'a trade turning FAILED after MATCHED, another trade then filling the order',
    async () => {
      const make = (t0: number): Scenario => ({
        stale: NOTHING,
        truth: { positions: [row(10, 0.5)], realized: 0, fills: [fillAt(t0, 'BUY', 10, 0.5, '0xb')] },
        list: [],
        mine: [ORDER],
        steps: [
          { name: 'O1', msg: orderEv('10', '0.5') },
          { name: 'O2', after: ['O1'], msg: orderEv('20', '0.5') },
          { name: 'AM', msg: tradeEv('trA', 'MATCHED', '0.5') },
          { name: 'AF', after: ['AM'], msg: tradeEv('trA', 'FAILED', '0.5') },
          { name: "AM'", after: ['AM'], msg: tradeEv('trA', 'MATCHED', '0.5') },
          { name: 'BM', msg: tradeEv('trB', 'MATCHED', '0.5') },
          { name: 'BN', after: ['BM'], msg: tradeEv('trB', 'MINED', '0.5', '0xb') },
          { name: 'P', read: 'stale' },
          { name: 'PF', after: ['O2', 'AF', 'BM', 'BN'], read: 'caught' },
        ],
      });
      const key = `trB:${ORDER}`;
      // Taking a trade back drops the hold, so a data API stale to the end would show its old figures.
      await eachOrdering(
        make,
        (out, caughtUp, label) =>
          expectTruth(
            out,
            {
              size: 10,
              avg: 0.5,
              realized: 0,
              counted: 10,
              keys: { [key]: '0xb' },
              local: [key],
              sounds: ['fill', 'fill'],
              gross: 20,
            },
            caughtUp,
            label,
          ),
        { staleToo: false },
      );
    },
    SAMPLE_TIMEOUT_MS,
  );

  it(
    'an order placed before the window (50, 10 matched in its first list) filling 5, its earlier trade seen only once mined',
    async () => {
      const make = (t0: number): Scenario => {
        const matchedBefore = { match_time: String(Math.floor((t0 - 60_000) / 1000)) };
        const old = (status: string) =>
          makerTrade('trOld', status, 'BUY', 10, '0.4', { ...matchedBefore, transaction_hash: '0xold' });
        const oldFill = fillAt(t0 - 60_000, 'BUY', 10, 0.4, '0xold');
        return {
          stale: { positions: [row(10, 0.4)], realized: 0, fills: [oldFill] },
          truth: { positions: [row(15, 0.4)], realized: 0, fills: [oldFill, fillAt(t0, 'BUY', 5, 0.4, '0xp')] },
          list: [{ id: ORDER, asset_id: T, side: 'BUY', price: '0.4', original_size: '50', size_matched: '10', status: 'LIVE' }],
          listAtFrame: true,
          steps: [
            { name: 'L', list: true },
            { name: 'O', msg: order({ price: '0.4', original_size: '50', size_matched: '15' }) },
            { name: "O'", after: ['O'], msg: order({ price: '0.4', original_size: '50', size_matched: '15' }) },
            { name: 'M', msg: makerTrade('trP', 'MATCHED', 'BUY', 5, '0.4') },
            { name: 'N', after: ['M'], msg: makerTrade('trP', 'MINED', 'BUY', 5, '0.4', { transaction_hash: '0xp' }) },
            { name: 'ON', msg: old('MINED') },
            { name: 'OC', after: ['ON'], msg: old('CONFIRMED') },
            { name: 'P', read: 'stale' },
            { name: 'PF', after: ['O', 'M', 'N'], read: 'caught' },
          ],
        };
      };
      const [kp, ko] = [`trP:${ORDER}`, `trOld:${ORDER}`];
      await eachOrdering(make, (out, caughtUp, label) =>
        expectTruth(
          out,
          {
            size: 15,
            avg: 0.4,
            realized: 0,
            counted: 15,
            keys: { [kp]: '0xp', [ko]: '0xold' },
            local: [kp],
            sounds: ['fill'],
            gross: 15,
          },
          caughtUp,
          label,
        ),
      );
    },
    SAMPLE_TIMEOUT_MS,
  );
});

// ---- generated histories -----------------------------------------------------------------------
//
// Seeded histories on both tokens of the pair, each through a fresh window: the channel late, twice,
// out of order and deaf while down (it replays nothing), answers late past their limit, readings and
// lists from older snapshots. The window polls as it does. Every second, no side shows more than it
// started with plus every buy matched so far, nor less than its start less every sale matched so far;
// once the holds have ended and readings are fresh, it shows the exchange's size, average and realized.

const HISTORIES = 300;

async function runHistory(seed: number) {
  const rand = seeded(seed);
  vi.clearAllTimers();
  vi.setSystemTime(1_800_000_000_000);
  const t0 = Date.now();
  const h = drawHistory(rand, t0);
  const label = `seed ${seed}: ${JSON.stringify({ start: h.start, trades: h.trades, outages: h.outages })}`;
  const w = await openTestWindow({ mine: h.mine, exchange: (at, what) => exchangeAt(h, at, what) });
  for (const d of h.deliveries) {
    setTimeout(() => {
      if (d.sent) w.sent(d.sent.key, d.sent);
      else if (d.answer) w.answer(d.answer);
      else w.send(d.msg);
    }, d.at - t0);
  }
  for (const [, back] of h.outages) setTimeout(() => w.reconnected(), back - t0);
  const polls = [
    setInterval(() => w.read(), LADDER_TIMERS.positionsPoll),
    setInterval(() => w.list(), LADDER_TIMERS.openOrdersPoll),
  ];
  const eps = 1e-6;
  while (Date.now() < h.end + 100_000) {
    await w.advance(1_000);
    const now = Date.now();
    const shown = w.shown();
    for (const [token, size, start] of [
      [TOKEN, shown.size, h.start.prim.size],
      [OPPOSITE, shown.opp, h.start.opp.size],
    ] as const) {
      const matched = h.trades.filter((t) => t.token === token && t.matchAt <= now);
      const bought = matched.filter((t) => t.side === 'BUY').reduce((a, t) => a + t.qty, 0);
      const sold = matched.filter((t) => t.side === 'SELL').reduce((a, t) => a + t.qty, 0);
      expect(size, `${token} at +${now - t0} ms · ${label}`).toBeLessThanOrEqual(start + bought + eps);
      expect(size, `${token} at +${now - t0} ms · ${label}`).toBeGreaterThanOrEqual(start - sold - eps);
    }
  }
  polls.forEach(clearInterval);
  // Fresh readings from here: two of them 6 s apart, so a jump in the realized figure passes its filter.
  h.staleBy = () => 0;
  for (let i = 0; i < 2; i++) {
    w.read();
    await w.advance(6_000);
  }
  const truth = exchangeFigures(h, (t) => t.failedAt == null);
  const shown = w.shown();
  expect(shown.size, `size · ${label}`).toBeCloseTo(truth.prim.size, 6);
  expect(shown.opp, `opposite size · ${label}`).toBeCloseTo(truth.opp.size, 6);
  if (truth.prim.size > 0) expect(shown.avg, `average · ${label}`).toBeCloseTo(truth.prim.avg, 6);
  if (truth.opp.size > 0) expect(shown.oppAvg, `opposite average · ${label}`).toBeCloseTo(truth.opp.avg, 6);
  expect(shown.realized, `realized · ${label}`).toBeCloseTo(truth.realized, 6);
  w.close();
}

describe('generated histories with lost events, late answers, stale readings and duplicates', () => {
  it(
    `${HISTORIES} seeded histories keep every side within what matched and end at the exchange's figures`,
    async () => {
      // HISTORY_SEED replays the one history a failure names.
      const only = Number(process.env.HISTORY_SEED ?? 0);
      for (let seed = only || 1; seed <= (only || HISTORIES); seed++) await runHistory(seed);
    },
    SAMPLE_TIMEOUT_MS,
  );
});
