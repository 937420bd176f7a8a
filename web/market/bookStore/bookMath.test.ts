import { describe, expect, it } from 'vitest';
import { applyMarketBatch, emptyBook, lastPriceAfterSnapshot, sideFromLevels, topOfBook, type BookData } from './bookMath';
import type { MarketDataMessage } from '@market/marketSocket';

const side = (...pairs: [number, number][]) => new Map(pairs);
const book = (over: Partial<BookData> = {}): BookData => ({
  ...emptyBook(),
  bids: side([0.4, 10], [0.39, 5]),
  asks: side([0.42, 7], [0.43, 3]),
  bestBid: 0.4,
  bestAsk: 0.42,
  ...over,
});
const delta = (bids: [string, string][], asks: [string, string][] = []): MarketDataMessage => ({
  type: 'orderbook_update',
  bids: bids.map(([price, size]) => ({ price, size })),
  asks: asks.map(([price, size]) => ({ price, size })),
});

describe('applying a batch', () => {
  it.each([
    ['a zero-size delta removes the level', [delta([['0.4', '0']])], { bids: side([0.39, 5]), bestBid: 0.39 }],
    ['removing the best ask finds the next', [delta([], [['0.42', '0']])], { asks: side([0.43, 3]), bestAsk: 0.43 }],
    ['a delta at a new price adds it', [delta([['0.41', '2']])], { bids: side([0.4, 10], [0.39, 5], [0.41, 2]), bestBid: 0.41 }],
    ['"0.400" is the price 0.4', [delta([['0.400', '1']])], { bids: side([0.4, 1], [0.39, 5]) }],
    ['a level whose price does not parse is skipped', [delta([['x', '1']])], { bids: side([0.4, 10], [0.39, 5]) }],
    [
      'a snapshot record replaces a side it carries and keeps the other',
      [
        {
          type: 'orderbook_update',
          snapshot: true,
          bids: [
            { price: '0.3', size: '1' },
            { price: '0.31', size: '0' },
          ],
        },
      ],
      { bids: side([0.3, 1]), asks: side([0.42, 7], [0.43, 3]), bestBid: 0.3 },
    ],
    [
      'a tick change to a new tick empties both sides',
      [{ type: 'tick_size_change', tick_size: '0.001' }],
      { bids: side(), asks: side(), bestBid: 0, bestAsk: 1, tickSize: 0.001 },
    ],
    ['a tick change repeating the tick changes nothing', [{ type: 'tick_size_change', tick_size: '0.01' }], {}],
  ] as [string, MarketDataMessage[], Partial<BookData>][])('%s', (_, messages, expected) => {
    const before = book();
    const { patch } = applyMarketBatch(before, messages);
    const after = { ...before, ...patch };
    expect(after).toMatchObject(expected);
    if (Object.keys(expected).length === 0) expect(patch).toEqual({});
  });

  it('copies a changed side once and leaves unchanged fields their identity', () => {
    const before = book();
    const { patch } = applyMarketBatch(before, [delta([['0.4', '11']]), delta([['0.39', '6']])]);
    expect(Object.keys(patch).sort()).toEqual(['bestBid', 'bids']);
    expect(patch.bids).not.toBe(before.bids);
    expect(before.bids.get(0.4)).toBe(10);
  });

  it('trades add volume, mark their direction and keep the last 60', () => {
    const trades: MarketDataMessage[] = Array.from({ length: 61 }, (_, i) => ({
      type: i % 2 ? 'trade' : 'price_update',
      price: i % 2 ? '0.41' : '0.4',
      size: '2',
      side: 'BUY',
    }));
    trades.push({ type: 'trade', price: '0.42', size: null, side: 'SELL' });
    const r = applyMarketBatch(book({ lastTradePrice: 0.41 }), trades);
    expect(r.patch.volumeByPrice).toEqual(side([0.4, 62], [0.41, 60]));
    expect(r.patch.tradeDirByPrice).toEqual(
      new Map([
        [0.4, -1],
        [0.41, 1],
        [0.42, 1],
      ]),
    );
    expect(r.patch.tradeHistory).toHaveLength(60);
    expect(r.patch.tradeHistory!.at(-1)).toEqual({ price: 0.42, dir: 1 });
    expect(r.patch.lastTradePrice).toBe(0.42);
    expect(r.trades).toHaveLength(61);
  });

  it("takes a snapshot's last price only while none is known", () => {
    const snap: MarketDataMessage = { type: 'orderbook_update', snapshot: true, last_trade_price: '0.45' };
    expect(applyMarketBatch(book(), [snap]).patch.lastTradePrice).toBe(0.45);
    expect(applyMarketBatch(book({ lastTradePrice: 0.41 }), [snap]).patch.lastTradePrice).toBeUndefined();
  });
});

describe('the last price a snapshot leaves', () => {
  const bids = side([0.4, 1]);
  const asks = side([0.42, 1]);
  it.each([
    ['inside the band', '0.5', 'inicial', null, 0.5],
    ['outside the band on the first snapshot: mid price', '0.9', 'inicial', 0.3, 0.41],
    ['outside the band on a resync: the current price', '0.9', 'ressync', 0.3, 0.3],
    ['outside the band on a resync without one: mid price', '0.9', 'ressync', null, 0.41],
    ['zero: mid price', '0', 'inicial', null, 0.41],
  ] as const)('%s', (_, price, reason, current, expected) => {
    expect(lastPriceAfterSnapshot(price, bids, asks, 0.01, current, reason)).toBe(expected);
  });

  it.each([
    ['only asks', side(), asks, 0.42],
    ['only bids', bids, side(), 0.4],
    ['no sides', side(), side(), 0],
  ])('with %s and no usable price', (_, b, a, expected) => {
    expect(lastPriceAfterSnapshot('0', b, a, 0.01, null, 'inicial')).toBe(expected);
  });

  it('with one side only, any non-zero price stands', () => {
    expect(lastPriceAfterSnapshot('0.9', bids, side(), 0.01, null, 'inicial')).toBe(0.9);
  });
});

describe('topOfBook', () => {
  it.each([
    ['a normal book', side([0.4, 1]), side([0.42, 2]), { bid: 0.4, ask: 0.42, cruzado: false, vao: 0, cotas: 0 }],
    ['a crossed book', side([0.45, 3.33333]), side([0.42, 2]), { bid: 0.45, ask: 0.42, cruzado: true, vao: 0.03, cotas: 2 }],
    ['a touching book', side([0.42, 1.123456]), side([0.42, 2]), { bid: 0.42, ask: 0.42, cruzado: true, vao: 0, cotas: 1.1235 }],
    ['an empty book', side(), side(), { bid: 0, ask: 1, cruzado: false, vao: 0, cotas: 0 }],
  ])('%s', (_, b, a, expected) => {
    expect(topOfBook(b, a)).toEqual(expected);
  });

  it('a crossed snapshot stays crossed as a book', () => {
    const b = sideFromLevels([{ price: '0.5', size: '1' }]);
    const a = sideFromLevels([
      { price: '0.48', size: '4' },
      { price: '0.6', size: '-1' },
    ]);
    expect(topOfBook(b, a).cruzado).toBe(true);
    expect(a.size).toBe(1);
  });
});
