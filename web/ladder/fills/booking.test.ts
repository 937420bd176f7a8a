import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createLadderWindowStore } from '@ladder/state/store';
import type { LadderClock } from '@ladder/state/timers';
import documentedTrade from '@peers/samples/user_trade_docs_matched.json';
import documentedPlacement from '@peers/samples/user_order_docs_placement.json';
import { matchedNetOfFailed } from './ledger';
import { createFillBooking, deadOrderIdOf, remainderReason, reservationFilled, type BookingDeps } from './booking';
import * as own from '@ladder/state/ownOrders';
import { countedIn, seedOwnOrders } from '@ladder/state/testing';

const T = 'tok-primary-000001';
const OPP = 'tok-opposite-00002';
const ORDER = '0xorder000001';

const clock: LadderClock = {
  now: () => Date.now(),
  set: (run, ms) => setTimeout(run, ms),
  clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

function setup(over: Partial<BookingDeps> = {}) {
  const logDiag = vi.fn();
  const store = createLadderWindowStore(
    { logDiag, matchedNetOfFailed },
    {
      token: T,
      title: '',
      popup: false,
      opp: OPP,
      oppLabel: '',
      cond: 'c',
      ev: '',
    },
  );
  const deps = {
    store,
    clock,
    logDiag,
    releaseReservation: vi.fn(),
    placementSeen: vi.fn(),
    markLocalRealized: vi.fn(),
    soundOn: () => true,
    playFillSound: vi.fn(),
    playCloseSound: vi.fn(),
    refreshPositions: vi.fn(),
    bookLive: () => true,
    bookHasSize: () => false,
    bookEventCounters: () => ({ eventos: 3 }),
    ressincronizar: vi.fn(),
    firstPositionsAt: () => null,
    ...over,
  } satisfies BookingDeps;
  const b = createFillBooking(deps);
  const logged = (tag: string) => logDiag.mock.calls.filter(([t]) => t === tag).map(([, x]) => x);
  const pos = () => store.getState().position;
  return { b, deps, store, logged, pos };
}

const takerTrade = (status: string, extra: Record<string, unknown> = {}) => ({
  id: 'trade-1',
  status,
  side: 'BUY',
  size: '10',
  price: '0.52',
  asset_id: T,
  trader_side: 'TAKER',
  taker_order_id: ORDER,
  maker_orders: [{ order_id: '0xm1', asset_id: T, side: 'SELL', matched_amount: '10', price: '0.52' }],
  ...extra,
});

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(5_000_000);
});
afterEach(() => vi.useRealTimers());

describe('trade events', () => {
  it('a taker BUY of 10 books once at 0.52 with a hold; MINED and CONFIRMED only add the hash', () => {
    const { b, deps, store, pos } = setup();
    expect(b.onTradeEvent(takerTrade('MATCHED'))).toBe('filled');
    b.onTradeEvent(takerTrade('MINED', { transaction_hash: '0xhash' }));
    b.onTradeEvent(takerTrade('CONFIRMED', { transaction_hash: '0xhash' }));
    b.onTradeEvent(takerTrade('MATCHED'));
    expect(pos()).toMatchObject({ size: 10, avgPrice: 0.52 });
    const s = store.getState();
    expect(s.hold?.until).toBe(Date.now() + 90_000);
    expect(deps.playFillSound).toHaveBeenCalledTimes(1);
    expect([...s.fillsSeen]).toEqual([[`trade-1:${ORDER}`, expect.objectContaining({ q: 10, p: 0.52, t: true, h: '0xhash' })]]);
    expect(s.localFills).toHaveLength(1);
  });

  it('an order event at 0.52 then the trade at 0.51 corrects the average and books nothing twice', () => {
    const { b, pos, logged } = setup();
    b.onOrderEvent({ id: ORDER, asset_id: T, side: 'BUY', price: '0.52', size_matched: '10', status: 'MATCHED', type: 'UPDATE' });
    b.onTradeEvent(
      takerTrade('MATCHED', { maker_orders: [{ order_id: '0xm', asset_id: T, matched_amount: '10', price: '0.51' }] }),
    );
    expect(pos()!.size).toBe(10);
    expect(pos()!.avgPrice).toBeCloseTo(0.51, 9);
    expect(logged('preco.corrigido')).toHaveLength(1);
  });

  it.each(['BUY', 'SELL'])('a %s that turns FAILED after 10 counted is taken back', (side) => {
    const { b, store, pos } = setup();
    if (side === 'SELL') store.getState().setPosition({ size: 20, avgPrice: 0.42, oppSize: 0, oppAvg: 0 });
    const trade = (status: string) => takerTrade(status, { side, maker_orders: [] });
    b.onTradeEvent(trade('MATCHED'));
    const realizedBooked = store.getState().realized;
    b.onTradeEvent(trade('FAILED'));
    b.onTradeEvent(trade('FAILED'));
    const s = store.getState();
    expect(pos()!.size).toBe(side === 'SELL' ? 20 : 0);
    expect(s.fillsSeen.size).toBe(0);
    expect(s.localFills).toEqual([]);
    expect(s.realized).toBeCloseTo(0, 9);
    if (side === 'SELL') expect(realizedBooked).toBeCloseTo(1, 9);
    // A repeat of the earlier status is not counted again.
    b.onTradeEvent(trade('MATCHED'));
    b.onOrderEvent({ id: ORDER, asset_id: T, side, price: '0.52', size_matched: '10', status: 'MATCHED' });
    expect(pos()!.size).toBe(side === 'SELL' ? 20 : 0);
  });

  it('a MAKER trade books only my maker order, at its own price', () => {
    const { b, store, pos } = setup();
    seedOwnOrders(store, { mine: ['0xmine'] });
    b.onTradeEvent({
      id: 'tr-m',
      status: 'MATCHED',
      side: 'SELL',
      size: '30',
      price: '0.6',
      asset_id: OPP,
      trader_side: 'MAKER',
      taker_order_id: '0xtaker',
      maker_orders: [
        { order_id: '0xother1', asset_id: T, side: 'BUY', matched_amount: '10', price: '0.40' },
        { order_id: '0xmine', asset_id: T, side: 'BUY', matched_amount: '10', price: '0.41' },
        { order_id: '0xother2', asset_id: T, side: 'BUY', matched_amount: '10', price: '0.39' },
      ],
    });
    expect(pos()).toMatchObject({ size: 10, avgPrice: 0.41, oppSize: 0 });
  });

  it('makers summing 9.5 of 10 book the taker fill at the trade price', () => {
    const { b, pos } = setup();
    b.onTradeEvent(
      takerTrade('MATCHED', { maker_orders: [{ order_id: '0xm', asset_id: T, matched_amount: '9.5', price: '0.50' }] }),
    );
    expect(pos()).toMatchObject({ size: 10, avgPrice: 0.52 });
  });

  it('a trade first seen CONFIRMED that matched before the first positions reading books nothing', () => {
    const first = Date.now() - 1_000;
    const { b, store, pos } = setup({ firstPositionsAt: () => first });
    b.onTradeEvent(takerTrade('CONFIRMED', { match_time: String(Math.floor((first - 60_000) / 1000)), transaction_hash: '0xh' }));
    b.onOrderEvent({ id: ORDER, asset_id: T, side: 'BUY', price: '0.52', size_matched: '10', status: 'MATCHED' });
    expect(pos()).toBeNull();
    expect(store.getState().fillsSeen.get(`trade-1:${ORDER}`)?.h).toBe('0xh');
    // A later trade keeps the usual rule: first seen MINED, it is new.
    b.onTradeEvent(takerTrade('MINED', { id: 'trade-2', match_time: String(Math.floor(Date.now() / 1000)) }));
    expect(pos()!.size).toBe(10);
  });

  it('such a trade adds nothing to an order its first list already counted', () => {
    const first = Date.now() - 1_000;
    const { b, store, pos } = setup({ firstPositionsAt: () => first });
    // Placed before the window: its first list shows 10 matched, this trade among them.
    store.getState().seedUnplacedOrder({ id: ORDER, size_matched: '10' });
    b.onTradeEvent(takerTrade('MINED', { match_time: String(Math.floor((first - 60_000) / 1000)), transaction_hash: '0xh' }));
    expect([countedIn(store.getState(), ORDER), own.ownOrder(store.getState(), ORDER)?.matchedByTrades]).toEqual([10, 10]);
    // A new trade of 5, then the order's cumulative 15: 5 booked once.
    b.onTradeEvent(takerTrade('MATCHED', { id: 'trade-2', size: '5', maker_orders: [] }));
    b.onOrderEvent({ id: ORDER, asset_id: T, side: 'BUY', price: '0.52', size_matched: '15', status: 'MATCHED' });
    expect([pos()!.size, countedIn(store.getState(), ORDER)]).toEqual([5, 15]);
  });
});

describe('the documented trade message', () => {
  const MINE = documentedPlacement.id;
  // The samples on this window's token.
  const placement = { ...documentedPlacement, asset_id: T };
  const trade = (status: string, extra: Record<string, unknown> = {}) => ({
    ...documentedTrade,
    asset_id: T,
    maker_orders: documentedTrade.maker_orders.map((m) => ({ ...m, asset_id: T })),
    status,
    ...extra,
  });
  const resting = (store: ReturnType<typeof setup>['store']) => {
    store.getState().setPosition({ size: 10, avgPrice: 0.4, oppSize: 0, oppAvg: 0 });
    seedOwnOrders(store, {
      mine: [MINE],
      pending: [{ id: MINE, asset_id: T, price: 0.57, original_size: 10, size_matched: 0, side: 'SELL', _pendingAt: Date.now() }],
    });
  };

  it('books my resting SELL as the maker exactly once, with my order’s side, and a FAILED takes it back', () => {
    const { b, store, pos, deps } = setup();
    resting(store);
    b.onOrderEvent(placement);
    expect(b.onTradeEvent(trade('MATCHED'))).toBe('filled');
    b.onTradeEvent(trade('MINED', { transaction_hash: '0xh' }));
    b.onOrderEvent({ ...placement, type: 'UPDATE', status: 'MATCHED', size_matched: '10' });
    b.onTradeEvent(trade('CONFIRMED', { transaction_hash: '0xh' }));
    expect(pos()).toMatchObject({ size: 0, oppSize: 0 });
    expect(store.getState().realized).toBeCloseTo(1.7, 9);
    expect(deps.playCloseSound).toHaveBeenCalledTimes(1);
    expect(deps.playFillSound).not.toHaveBeenCalled();
    expect([...store.getState().fillsSeen]).toEqual([
      [`${documentedTrade.id}:${MINE}`, expect.objectContaining({ q: 10, p: 0.57, t: false, s: 'SELL', h: '0xh' })],
    ]);
    b.onTradeEvent(trade('FAILED'));
    expect(pos()).toMatchObject({ size: 10, avgPrice: 0.4 });
    expect(store.getState().realized).toBeCloseTo(0, 9);
    expect(store.getState().fillsSeen.size).toBe(0);
  });

  it('books the maker fill from my order’s side after its rows are gone', () => {
    const { b, store, pos } = setup();
    resting(store);
    b.onOrderEvent(placement);
    // The pending row leaves and the order is dead before the trade arrives.
    store.setState({ ownOrders: own.keepPending(store.getState().ownOrders, () => false) });
    store.getState().markDead(MINE);
    b.onTradeEvent(trade('MATCHED'));
    expect(pos()).toMatchObject({ size: 0 });
  });

  it('a malformed frame is dropped and logged: the fault probe’s 1e30 shares book nothing', () => {
    const { b, pos, logged } = setup();
    const probe = {
      event_type: 'trade',
      id: 'tr-probe',
      asset_id: T,
      side: 'BUY',
      price: '0.4',
      size: '1e30',
      status: 'MATCHED',
      taker_order_id: '0xnone',
    };
    expect(b.onTradeEvent({ ...probe, maker_orders: 'x' })).toBe('nofill');
    expect(b.onTradeEvent({ ...probe, maker_orders: [] })).toBe('nofill');
    expect(b.onTradeEvent({ ...probe, taker_order_id: ORDER, trader_side: 'TAKER', price: '4', maker_orders: [] })).toBe(
      'nofill',
    );
    expect(pos()).toBeNull();
    expect(logged('trade.descartado')).toMatchObject([{ motivo: 'maker_orders' }, { motivo: 'price' }]);
  });
});

describe('order events', () => {
  it('an optimistic buy shrinks on a lower matched, and only records it once a later server reading washed it', () => {
    for (const washed of [false, true]) {
      const { b, store, pos, logged } = setup();
      store.getState().setPosition({ size: 10, avgPrice: 0.5, oppSize: 0, oppAvg: 0 });
      seedOwnOrders(store, {
        counted: { [ORDER]: 10 },
        optimistic: { [ORDER]: { isPrim: true, price: 0.5, appliedAt: 1_000 } },
      });
      store.setState({ lastServerApplication: washed ? 2_000 : 500 });
      b.onOrderEvent({ id: ORDER, asset_id: T, side: 'BUY', price: '0.5', size_matched: '6', status: 'MATCHED' });
      expect(pos()!.size).toBe(washed ? 10 : 6);
      expect(logged('ws.order')).toMatchObject([{ acao: washed ? 'shrink:lavado' : 'shrink' }]);
    }
  });

  it.each([
    ['no id but CANCELED', { status: 'CANCELED', price: 'x' }, false],
    ['an id, CANCELED, no price', { id: ORDER, status: 'CANCELED', side: 'BUY' }, true],
    ['an id, a bad side', { id: ORDER, status: 'LIVE', side: 'HOLD', price: '0.5', size_matched: '0' }, false],
  ])('malformed (%s): "campos", dead when its status says so', (_, ev, dead) => {
    const { b, store, logged } = setup();
    expect(b.onOrderEvent(ev)).toBe('unhandled');
    expect(logged('order.descartado')).toMatchObject([{ motivo: 'campos', marcouMorta: dead }]);
    expect(own.isDead(store.getState(), ORDER)).toBe(dead);
  });

  it('an order of another token is "token"', () => {
    const { b, logged } = setup();
    expect(
      b.onOrderEvent({ id: ORDER, asset_id: 'elsewhere', side: 'BUY', price: '0.5', size_matched: '1', status: 'MATCHED' }),
    ).toBe('unhandled');
    expect(logged('order.descartado')).toMatchObject([{ motivo: 'token' }]);
  });

  it('a LIVE placement whose price never shows in the book: book.mudo, one resynchronisation per 30 s', () => {
    const { b, deps, logged } = setup();
    const live = (id: string) =>
      b.onOrderEvent({ id, asset_id: T, side: 'BUY', price: '0.3', size_matched: '0', status: 'LIVE', type: 'PLACEMENT' });
    live('0xa');
    vi.advanceTimersByTime(6_000);
    live('0xb');
    vi.advanceTimersByTime(6_000);
    expect(logged('book.mudo')).toHaveLength(2);
    expect(deps.ressincronizar).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(20_000);
    live('0xc');
    vi.advanceTimersByTime(6_000);
    expect(deps.ressincronizar).toHaveBeenCalledTimes(2);
    expect(deps.placementSeen).toHaveBeenCalledWith('0xa');
  });

  it('a cancellation marks dead, releases the reservation and forgets the retry', () => {
    const { b, deps, store } = setup();
    seedOwnOrders(store, { cancelRetries: { [ORDER]: 1 } });
    b.onOrderEvent({
      id: ORDER,
      asset_id: T,
      side: 'SELL',
      price: '0.5',
      size_matched: '0',
      status: 'CANCELED',
      type: 'CANCELLATION',
    });
    expect(own.isDead(store.getState(), ORDER)).toBe(true);
    expect(own.cancelRetries(store.getState()).size).toBe(0);
    expect(deps.releaseReservation).toHaveBeenCalledWith(ORDER);
  });
});

describe('remainders', () => {
  const pendingRow = (original: number) => ({
    id: ORDER,
    asset_id: T,
    price: 0.5,
    original_size: original,
    size_matched: 0,
    side: 'BUY' as const,
    _pendingAt: Date.now(),
  });

  it('a pending row matched in full leaves, hides while it finishes, frees its reservation and is dead', () => {
    const { b, deps, store } = setup();
    seedOwnOrders(store, { pending: [pendingRow(20)] });
    b.applyMatchedToPending(ORDER, 20);
    const s = store.getState();
    expect([own.pendingRows(s).length, own.cancellingEntries(s).map((c) => c.id), own.isDead(s, ORDER)]).toEqual([
      0,
      [ORDER],
      true,
    ]);
    expect(deps.releaseReservation).toHaveBeenCalledWith(ORDER);
  });

  it('a partial match keeps the row and logs the remainder verdict at 6 s and 20 s', () => {
    const { b, store, logged } = setup();
    seedOwnOrders(store, { pending: [pendingRow(20)] });
    b.applyMatchedToPending(ORDER, 15);
    expect(own.pendingRows(store.getState())).toMatchObject([{ size_matched: 15 }]);
    expect(own.isDead(store.getState(), ORDER)).toBe(false);
    vi.advanceTimersByTime(6_000);
    expect(logged('resto.veredito')).toMatchObject([{ resto: 5, naListaEm6s: false, motivo: 'sumiu-da-lista', apos: 6_000 }]);
    store.getState().markDead(ORDER);
    vi.advanceTimersByTime(14_000);
    expect(logged('resto.veredito')[1]).toMatchObject({ naListaEm20s: false, venueMatou: true, motivo: 'polymarket-cancelou' });
    // Checked once per order.
    b.checkRemainder(ORDER, 20, 15);
    vi.advanceTimersByTime(20_000);
    expect(logged('resto.veredito')).toHaveLength(2);
  });
});

describe('small rules', () => {
  it.each([
    [{ id: 'a', status: 'canceled' }, 'a'],
    [{ id: 'a', type: 'CANCELLATION' }, 'a'],
    [{ id: 'a', status: 'EXPIRED' }, 'a'],
    [{ id: 'a', status: 'REJECTED' }, 'a'],
    [{ id: 'a', status: 'LIVE' }, null],
    [{ status: 'CANCELED' }, null],
  ])('deadOrderIdOf %j', (o, want) => expect(deadOrderIdOf(o)).toBe(want));

  it.each([
    [9.99, true],
    [9.98, false],
  ])('reservationFilled at %d of 10', (matched, want) => {
    expect(reservationFilled([{ id: 'a', size: 10 }], 'a', matched)).toBe(want);
    expect(reservationFilled([{ id: 'a', size: 0 }], 'a', matched)).toBe(false);
  });

  it.each([
    [{ encheu: true, voceCancelou: true, venueCancelou: true, naLista: true }, 'encheu'],
    [{ encheu: false, voceCancelou: true, venueCancelou: true, naLista: true }, 'voce-cancelou'],
    [{ encheu: false, voceCancelou: false, venueCancelou: true, naLista: true }, 'polymarket-cancelou'],
    [{ encheu: false, voceCancelou: false, venueCancelou: false, naLista: true }, 'no-book'],
    [{ encheu: false, voceCancelou: false, venueCancelou: false, naLista: false }, 'sumiu-da-lista'],
  ])('remainderReason %j', (f, want) => expect(remainderReason(f)).toBe(want));
});
