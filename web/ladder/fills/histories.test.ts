import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OPPOSITE, TOKEN, openTestWindow, row, type TestWindow, type TestWindowOptions } from './testWindow';

// Short exchange histories that once left the shown position, its average or
// the realized figure wrong, each fed to a fresh window through its real
// store, booking, receiver and readings.

const T0 = 1_800_000_000_000;
const sec = (ms: number) => String(Math.floor(ms / 1000));

/** A trade where one of my resting orders was the maker. */
const makerTrade = (
  id: string,
  status: string,
  o: { order: string; side: 'BUY' | 'SELL'; size: number; price: number; token?: string; matchedAt?: number; extra?: object },
) => ({
  event_type: 'trade',
  id,
  status,
  side: o.side === 'BUY' ? 'SELL' : 'BUY',
  size: String(o.size),
  price: String(o.price),
  asset_id: o.token ?? TOKEN,
  trader_side: 'MAKER',
  taker_order_id: `0xtaker-${id}`,
  maker_orders: [
    { order_id: o.order, asset_id: o.token ?? TOKEN, side: o.side, matched_amount: String(o.size), price: String(o.price) },
  ],
  ...(o.matchedAt ? { match_time: sec(o.matchedAt) } : {}),
  ...o.extra,
});

/** A trade my order took. */
const takerTrade = (id: string, status: string, o: { order: string; side: 'BUY' | 'SELL'; size: number; price: number }) => ({
  event_type: 'trade',
  id,
  status,
  side: o.side,
  size: String(o.size),
  price: String(o.price),
  asset_id: TOKEN,
  trader_side: 'TAKER',
  taker_order_id: o.order,
  maker_orders: [
    {
      order_id: `0xmaker-${id}`,
      asset_id: TOKEN,
      side: o.side === 'BUY' ? 'SELL' : 'BUY',
      matched_amount: String(o.size),
      price: String(o.price),
    },
  ],
});

const update = (id: string, matched: number, o: { side?: 'BUY' | 'SELL'; price?: number; size?: number } = {}) => ({
  event_type: 'order',
  id,
  asset_id: TOKEN,
  side: o.side ?? 'BUY',
  price: String(o.price ?? 0.44),
  original_size: String(o.size ?? 10),
  size_matched: String(matched),
  status: 'LIVE',
  type: 'UPDATE',
});

interface History {
  open: TestWindowOptions;
  run(w: TestWindow): Promise<void>;
  /** What the window shows once the history ran. */
  shown: Partial<ReturnType<TestWindow['shown']>>;
  fillsSeen?: string[];
}

const HISTORIES: [string, History][] = [
  [
    'a buy this window sent, listed with its fill before its answer came, counts that fill once',
    {
      open: {},
      async run(w) {
        w.sent('flight-1', { size: 24.7, price: 0.48 });
        w.view.orders = [
          {
            id: '0xmine',
            asset_id: TOKEN,
            side: 'BUY',
            price: '0.48',
            original_size: '24.7',
            size_matched: '23.16',
            status: 'LIVE',
          },
        ];
        w.list();
        await w.advance(300);
        w.send(takerTrade('tM', 'MATCHED', { order: '0xmine', side: 'BUY', size: 23.16, price: 0.48 }));
        await w.advance(500);
        w.answer({
          id: '0xmine',
          sentAs: 'flight-1',
          status: 'matched',
          price: 0.48,
          size: 24.7,
          side: 'BUY',
          making: '11.1168',
          taking: '23.16',
        });
        await w.advance(2_000);
        // The rest fills as maker.
        w.send(update('0xmine', 24.7, { price: 0.48, size: 24.7 }));
        await w.advance(100);
      },
      shown: { size: 24.7, avg: 0.48 },
    },
  ],
  [
    'a taken buy failed after a sale: the side is what the other fills give, at their average',
    {
      open: { mine: ['0xrest', '0xsell'] },
      async run(w) {
        w.send(makerTrade('tA', 'MATCHED', { order: '0xrest', side: 'BUY', size: 13.32, price: 0.38 }));
        await w.advance(1_000);
        w.answer({ id: '0xtake', status: 'matched', price: 0.3, size: 4.25, side: 'BUY', making: '1.275', taking: '4.25' });
        w.send(takerTrade('tB', 'MATCHED', { order: '0xtake', side: 'BUY', size: 4.25, price: 0.3 }));
        await w.advance(2_000);
        w.send(makerTrade('tS', 'MATCHED', { order: '0xsell', side: 'SELL', size: 10.44, price: 0.48 }));
        await w.advance(9_000);
        w.send(takerTrade('tB', 'FAILED', { order: '0xtake', side: 'BUY', size: 4.25, price: 0.3 }));
        await w.advance(100);
      },
      shown: { size: 2.88, avg: 0.38, realized: 1.044 },
    },
  ],
  [
    'after a failed fill is taken back, the next reading gives the average even where its size agrees',
    {
      open: { mine: ['0xa', '0xb'], view: { positions: [row(10, 0.4)] } },
      async run(w) {
        w.send(makerTrade('tA', 'MATCHED', { order: '0xa', side: 'BUY', size: 5, price: 0.5 }));
        await w.advance(2_000);
        w.send(makerTrade('tA', 'FAILED', { order: '0xa', side: 'BUY', size: 5, price: 0.5 }));
        await w.advance(1_000);
        w.send(makerTrade('tB', 'MATCHED', { order: '0xb', side: 'BUY', size: 5, price: 0.6 }));
        w.view.positions = [row(15, 0.47)];
        await w.advance(9_000);
        w.read();
        await w.advance(100);
      },
      shown: { size: 15, avg: 0.47 },
    },
  ],
  [
    'a buy seen after a later sale: the side and the realized figure are what the fills give in match order',
    {
      open: { mine: ['0xa', '0xs'], view: { positions: [row(10, 0.4)] } },
      async run(w) {
        const t = Date.now();
        await w.advance(2_100);
        w.send(makerTrade('tS', 'MATCHED', { order: '0xs', side: 'SELL', size: 10, price: 0.5, matchedAt: t + 2_000 }));
        await w.advance(1_900);
        w.send(makerTrade('tA', 'MATCHED', { order: '0xa', side: 'BUY', size: 10, price: 0.2, matchedAt: t + 1_000 }));
        await w.advance(100);
      },
      shown: { size: 10, avg: 0.3, realized: 2 },
    },
  ],
  [
    'a reading asked while a buy waits for its answer does not show the fill the answer then books',
    {
      open: {},
      async run(w) {
        w.sent('flight-2', { size: 12.8 });
        await w.advance(2_000);
        // The trade is mined and read before the answer comes; its events are lost.
        w.view.positions = [row(12.8, 0.6)];
        w.read();
        await w.advance(500);
        w.answer({
          id: '0xt',
          sentAs: 'flight-2',
          status: 'matched',
          price: 0.6,
          size: 12.8,
          side: 'BUY',
          making: '7.68',
          taking: '12.8',
        });
        await w.advance(100);
      },
      shown: { size: 12.8, avg: 0.6 },
    },
  ],
  [
    'an answer proving a fill of a trade that already failed books nothing',
    {
      open: {},
      async run(w) {
        w.send(takerTrade('tF', 'MATCHED', { order: '0xbuy', side: 'BUY', size: 2.1, price: 0.37 }));
        await w.advance(1_400);
        w.send(takerTrade('tF', 'FAILED', { order: '0xbuy', side: 'BUY', size: 2.1, price: 0.37 }));
        await w.advance(700);
        w.answer({ id: '0xbuy', status: 'matched', price: 0.37, size: 10, side: 'BUY', making: '0.777', taking: '2.1' });
        await w.advance(100);
      },
      shown: { size: 0 },
    },
  ],
  [
    'a fill on the other token leaves the hold of an earlier sale: a lagging reading does not undo it',
    {
      open: { mine: ['0xsellOpp', '0xbuyPrim'], view: { positions: [row(20, 0.5, OPPOSITE)] } },
      async run(w) {
        w.send(makerTrade('tS', 'MATCHED', { order: '0xsellOpp', side: 'SELL', size: 9.82, price: 0.6, token: OPPOSITE }));
        await w.advance(2_000);
        w.send(makerTrade('tP', 'MATCHED', { order: '0xbuyPrim', side: 'BUY', size: 5, price: 0.4 }));
        // The readings after each fill, while the exchange still shows neither.
        await w.advance(12_000);
      },
      shown: { size: 5, avg: 0.4, opp: 10.18, oppAvg: 0.5 },
    },
  ],
  [
    'a fill matched while the channel was down, in the reading at the reconnection, is not booked again',
    {
      open: { mine: ['0xrest'] },
      async run(w) {
        await w.advance(2_000);
        const matchedAt = Date.now();
        await w.advance(3_000);
        w.view.positions = [row(1.05, 0.4)];
        w.reconnected();
        await w.advance(2_000);
        w.send(
          makerTrade('tD', 'CONFIRMED', {
            order: '0xrest',
            side: 'BUY',
            size: 1.05,
            price: 0.4,
            matchedAt,
            extra: { transaction_hash: '0xhd' },
          }),
        );
        await w.advance(12_000);
        w.read();
        await w.advance(100);
      },
      shown: { size: 1.05, avg: 0.4 },
      fillsSeen: [`tD:0xrest`],
    },
  ],
  [
    'an order update after a lost one books only what the reconnection list did not show matched',
    {
      open: {},
      async run(w) {
        w.answer({ id: '0xo', status: 'live', price: 0.44, size: 10, side: 'BUY' });
        await w.advance(3_000);
        // Lost while the channel was down: the update to 1.41 matched.
        w.view.positions = [row(1.41, 0.44)];
        w.view.orders = [
          { id: '0xo', asset_id: TOKEN, side: 'BUY', price: '0.44', original_size: '10', size_matched: '1.41', status: 'LIVE' },
        ];
        w.reconnected();
        await w.advance(1_000);
        w.send(update('0xo', 3.08));
        await w.advance(100);
      },
      shown: { size: 3.08, avg: 0.44 },
    },
  ],
  [
    'a failed buy a reading never held takes nothing from the side it set',
    {
      open: { mine: ['0xb'], view: { positions: [row(34, 0.5)] }, readLatency: 500 },
      async run(w) {
        w.send(makerTrade('tX', 'MATCHED', { order: '0xb', side: 'BUY', size: 18.26, price: 0.4 }));
        // The hold ends; a reading shows what the exchange holds: the trade never settled.
        await w.advance(95_000);
        w.read();
        await w.advance(1_000);
        w.send(makerTrade('tX', 'FAILED', { order: '0xb', side: 'BUY', size: 18.26, price: 0.4 }));
        await w.advance(100);
      },
      shown: { size: 34, avg: 0.5 },
    },
  ],
  [
    'a failed sale of more than the side held gives back only what it took',
    {
      open: { mine: ['0xs'], view: { positions: [row(5, 0.5)] } },
      async run(w) {
        w.send(makerTrade('tY', 'MATCHED', { order: '0xs', side: 'SELL', size: 8, price: 0.6 }));
        await w.advance(3_000);
        w.send(makerTrade('tY', 'FAILED', { order: '0xs', side: 'SELL', size: 8, price: 0.6 }));
        await w.advance(100);
      },
      shown: { size: 5, avg: 0.5, realized: 0 },
    },
  ],
  [
    'a fill of an order filled before the window opened is recorded for its fee, not booked',
    {
      open: { view: { positions: [row(7, 0.42)] } },
      async run(w) {
        await w.advance(1_000);
        const trade = makerTrade('tOld', 'CONFIRMED', {
          order: '0xgone',
          side: 'BUY',
          size: 7,
          price: 0.42,
          matchedAt: T0 - 60_000,
          extra: { transaction_hash: '0xho' },
        });
        w.send({ ...trade, maker_orders: [{ ...trade.maker_orders[0], owner: 'me' }], trade_owner: 'me' });
        await w.advance(100);
      },
      shown: { size: 7, avg: 0.42 },
      fillsSeen: ['tOld:0xgone'],
    },
  ],
];

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(T0);
});
afterEach(() => vi.useRealTimers());

describe('histories that once showed a wrong position', () => {
  it.each(HISTORIES)('%s', async (_name, h) => {
    const w = await openTestWindow(h.open);
    await h.run(w);
    const shown = w.shown();
    for (const [k, v] of Object.entries(h.shown)) expect(shown[k as keyof typeof shown], k).toBeCloseTo(v, 6);
    if (h.fillsSeen) expect([...w.store.getState().fillsSeen.keys()]).toEqual(h.fillsSeen);
    w.close();
  });
});
