import { TEXTS_PT } from '@app/texts';
import { quietFillBooking } from '@ladder/fills/testing';
import { matchedNetOfFailed, newOwnTradeRegistry } from '@ladder/fills/ledger';
import { createReceiver } from '@ladder/fills/receiver';
import { normaliseUserMessage } from '@ladder/fills/userChannel';
import { HttpError } from '@app/httpError';
import type { BuyTicket } from '@ladder/send/tickets';
import type { OrderAnswer } from '@ladder/rest/records';
import { createLadderSelectors } from '@ladder/state/selectors';
import { createLadderWindowStore } from '@ladder/state/store';
import { countedIn, flushPromises, seedOwnOrders } from '@ladder/state/testing';
import { systemClock } from '@ladder/state/timers';
import { createSells } from './sells';
import * as orderRecords from '@ladder/state/ownOrders';

// A sale proven filled by its "matched" ack, fed to a fresh window in every
// order of its frames: the fill is booked once, whoever tells it first.
const T = 'tok-primary-000001';
const ORDER = '0xsellorder0001';
const ACK: OrderAnswer = { success: true, orderID: ORDER, status: 'matched', makingAmount: '10', takingAmount: '5.5' };

type Frame = { name: string; msg?: unknown; ack?: true };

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

const orderEv = (matched: string) => ({
  event_type: 'order',
  id: ORDER,
  asset_id: T,
  side: 'SELL',
  price: '0.55',
  original_size: '10',
  size_matched: matched,
  status: 'MATCHED',
  type: 'UPDATE',
});
const tradeEv = (status: string, hash?: string) => ({
  event_type: 'trade',
  id: 'trS',
  status,
  side: 'SELL',
  size: '10',
  price: '0.55',
  asset_id: T,
  trader_side: 'TAKER',
  taker_order_id: ORDER,
  maker_orders: [{ order_id: '0xm-trS', asset_id: T, side: 'BUY', matched_amount: '10', price: '0.55' }],
  ...(hash ? { transaction_hash: hash } : {}),
});

function makeWindow(opp: string, sendSignedOrder: () => Promise<OrderAnswer>) {
  const logDiag = () => {};
  const store = createLadderWindowStore(
    { logDiag, matchedNetOfFailed },
    { token: T, title: '', popup: false, opp, oppLabel: '', cond: 'c', ev: '' },
  );
  // The order is the window's own, as the ack or the list would tell.
  store.setState({ position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
  seedOwnOrders(store, { mine: [ORDER] });
  const releaseReservation = (id: string) =>
    store.setState({ ownOrders: orderRecords.releaseReservation(store.getState().ownOrders, id) });
  const booking = quietFillBooking(store, { logDiag, releaseReservation });
  let own = newOwnTradeRegistry();
  const r = createReceiver({
    store,
    clock: systemClock,
    booking,
    logDiag,
    probeFeeFields: () => {},
    requestOrdersRefresh: () => {},
    refreshPositions: () => {},
    ownTrades: { get: () => own, set: (x) => (own = x) },
  });
  r.listSettled();
  const selectors = createLadderSelectors(() => Date.now());
  const buys: BuyTicket[] = [];
  const sells = createSells({
    store,
    clock: systemClock,
    logDiag,
    toast: () => {},
    texts: () => TEXTS_PT.ladder.avisos,
    book: () => ({
      tickSize: 0.01,
      bids: new Map(),
      asks: new Map(),
      bestBid: 0,
      bestAsk: 1,
      currentPrice: null,
      conferirBook: () => {},
      ressincronizar: () => {},
    }),
    cancelBeforeExit: () => 'nada',
    hasSigningKey: async () => true,
    hasL2Creds: async () => true,
    sellRequest: async () => ({ method: 'POST', path: '/order', headers: {}, body: '{}' }),
    versionOf: async () => 'v1',
    sendSignedOrder,
    centralSell: async () => ACK,
    bookSnapshot: async () => ({ tick_size: '0.01' }),
    cancelOrders: async () => [],
    releaseReservation,
    submitBuy: async (ticket) => {
      buys.push(ticket);
      return false;
    },
    ownTradeRecent: () => false,
    visibleOrders: () => selectors.visibleOrders(store.getState()),
    fetchOpenOrders: () => {},
    requestOrdersRefresh: () => {},
    refreshPositions: () => {},
    after: () => {},
    noteExchangeRefusal: () => {},
    noteRegionError: () => {},
  });
  return { store, booking, r, sells, buys };
}

async function replay(frames: readonly Frame[]) {
  const { store, booking, r, sells } = makeWindow('', async () => ACK);
  let minSize = 20;
  for (const f of frames) {
    if (f.ack) await sells.submitSell(T, 0.55, 10, 'L');
    else r.onEvents(normaliseUserMessage(f.msg));
    await flushPromises();
    minSize = Math.min(minSize, store.getState().position?.size ?? 0);
  }
  r.stop();
  booking.stop();
  return { s: store.getState(), minSize };
}

const before = (order: Frame[], a: string, b: string) =>
  order.findIndex((f) => f.name === a) < order.findIndex((f) => f.name === b);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

it('a SELL of 10 held at 0.40 and proven filled at 0.55 by its ack is booked once in every order', async () => {
  const frames: Frame[] = [
    { name: 'A', ack: true },
    { name: 'O', msg: orderEv('10') },
    { name: "O'", msg: orderEv('10') },
    { name: 'M', msg: tradeEv('MATCHED') },
    { name: 'N', msg: tradeEv('MINED', '0xh') },
    { name: 'C', msg: tradeEv('CONFIRMED', '0xh') },
  ];
  let runs = 0;
  for (const order of permutations(frames)) {
    if (!before(order, 'M', 'N') || !before(order, 'N', 'C') || !before(order, 'O', "O'")) continue;
    runs += 1;
    const { s, minSize } = await replay(order);
    const label = order.map((f) => f.name).join(' ');
    expect(s.position, label).toEqual({ size: 10, avgPrice: 0.4, oppSize: 0, oppAvg: 0 });
    expect(s.realized, label).toBeCloseTo(1.5, 9);
    expect(countedIn(s, ORDER), label).toBe(10);
    expect(minSize, label).toBeGreaterThanOrEqual(10 - 1e-9);
    expect(orderRecords.sellReservations(s), label).toEqual([]);
  }
  expect(runs).toBe(60);
});

it.each([
  ['acknowledged "live"', 'live'],
  ['answered by a gateway 503', '503'],
] as const)(
  'an exit clicked twice while its sale is unanswered or unlisted, its sale %s, ends flat with one sale and no lock buy in every order',
  async (_name, answerKind) => {
    const OPP = 'tok-opposite-000002';
    const LIVE_ACK: OrderAnswer = { success: true, orderID: ORDER, status: 'live' };
    const resting = { id: ORDER, asset_id: T, side: 'SELL', price: '0.55', original_size: '20', size_matched: '0' };
    const frames = ['X2', 'A', 'L', 'M'];
    let runs = 0;
    for (const rest of permutations(frames)) {
      // The second click lands while the first exit's sale is unanswered or not yet in the list.
      if (rest.indexOf('X2') > rest.indexOf('L')) continue;
      runs += 1;
      let answer!: { resolve: (a: OrderAnswer) => void; reject: (e: unknown) => void };
      let sent = 0;
      const w = makeWindow(
        OPP,
        () =>
          new Promise<OrderAnswer>((resolve, reject) => {
            sent += 1;
            answer = { resolve, reject };
          }),
      );
      w.store.setState({ position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
      seedOwnOrders(w.store, { mine: [ORDER] });
      const first = w.sells.closeAtPrice(0.55);
      await flushPromises();
      const later: Promise<void>[] = [];
      let filled = false;
      for (const f of rest) {
        if (f === 'X2') later.push(w.sells.closeAtPrice(0.55));
        if (f === 'A') {
          if (answerKind === 'live') answer.resolve(LIVE_ACK);
          else answer.reject(new HttpError(503, 'Service Unavailable'));
        }
        // The list shows the resting sale until its trade filled it.
        if (f === 'L') w.store.setState({ serverOrders: filled ? [] : [resting] });
        if (f === 'M') {
          filled = true;
          w.r.onEvents(normaliseUserMessage({ ...tradeEv('MATCHED'), size: '20', id: 'trX' }));
        }
        await flushPromises();
      }
      await first;
      await Promise.all(later);
      const label = ['X1', ...rest].join(' ');
      expect(sent, label).toBe(1);
      expect(w.buys, label).toEqual([]);
      expect(w.store.getState().position, label).toMatchObject({ size: 0, oppSize: 0 });
      w.r.stop();
      w.booking.stop();
    }
    expect(runs).toBe(12);
  },
);
