import type { OpenOrderRow } from '@ladder/math/records';
import {
  centrePrice,
  currentPrice,
  freeShares,
  inFlightBuySize,
  ordersByPrice,
  shownPositionChanged,
  walletKindLabel,
} from './derived';

describe('currentPrice and centrePrice', () => {
  it.each([
    { case: 'last trade inside (0, 1)', last: 0.42, bid: 0.4, ask: 0.5, current: 0.42, centre: 0.45 },
    { case: 'last trade at 0 uses the mid on the tick', last: 0, bid: 0.41, ask: 0.44, current: 0.43, centre: 0.43 },
    { case: 'last trade at 1 uses the mid', last: 1, bid: 0.2, ask: 0.3, current: 0.25, centre: 0.25 },
    { case: 'no trade and a crossed book', last: null, bid: 0.5, ask: 0.4, current: null, centre: null },
    { case: 'one-sided book (no asks)', last: 1, bid: 0.3, ask: 1, current: 1, centre: 1 },
    { case: 'one-sided book (no bids)', last: 0.6, bid: 0, ask: 0.7, current: 0.6, centre: 0.6 },
    { case: 'fine tick keeps six decimals', last: null, bid: 0.121, ask: 0.125, current: 0.123, centre: 0.123, tick: 0.001 },
  ])('$case', ({ last, bid, ask, current, centre, tick }) => {
    const book = { lastTradePrice: last, bestBid: bid, bestAsk: ask, tickSize: tick ?? 0.01 };
    expect(currentPrice(book)).toBe(current);
    expect(centrePrice(book)).toBe(centre);
  });
});

describe('freeShares', () => {
  const sell = (id: string, original: string, matched = '0', asset = 'T'): OpenOrderRow => ({
    id,
    asset_id: asset,
    side: 'SELL',
    price: '0.6',
    original_size: original,
    size_matched: matched,
  });
  const visible = [sell('o1', '10', '4'), sell('o2', '5', '5'), sell('x', '30', '0', 'OTHER')];
  it.each([
    { case: 'a reservation 11,999 ms old still counts', age: 11_999, free: 100 - 6 - 20 },
    { case: 'a reservation 12,000 ms old no longer counts', age: 12_000, free: 100 - 6 },
  ])('$case', ({ age, free }) => {
    const reservations = [{ id: 'tmp_1', token: 'T', size: 20, at: 50_000 - age }];
    expect(freeShares(visible, reservations, 'T', 100, 50_000)).toBe(free);
  });
  it('a reservation whose order is already visible counts once; never below 0; no token is the held size', () => {
    const reservations = [{ id: 'o1', token: 'T', size: 6, at: 0 }];
    expect(freeShares(visible, reservations, 'T', 100, 1)).toBe(94);
    expect(freeShares(visible, [], 'T', 3, 0)).toBe(0);
    expect(freeShares(visible, reservations, '', 7, 0)).toBe(7);
  });
});

describe('inFlightBuySize', () => {
  it('sums positive buys of the token no older than 15,000 ms, floored to cents', () => {
    const buys = new Map([
      ['voo_1', { token: 'T', size: 10.005, at: 0 }],
      ['voo_2', { token: 'T', size: 2, at: -1 }],
      ['voo_3', { token: 'T', size: -3, at: 0 }],
      ['voo_4', { token: 'OTHER', size: 50, at: 0 }],
    ]);
    expect(inFlightBuySize(buys, 'T', 15_000)).toBe(10);
    expect(inFlightBuySize(buys, 'T', 14_999)).toBe(12);
  });
});

it('ordersByPrice puts backs and lays of the pair on their rows, skipping small remainders', () => {
  const rows = ordersByPrice(
    [
      { id: 'b1', asset_id: 'T', side: 'BUY', price: '0.4', original_size: '10' },
      { id: 'b2', asset_id: 'T', side: 'BUY', price: '0.4', original_size: '7', size_matched: '1' },
      { id: 'l1', asset_id: 'O', side: 'BUY', price: '0.7', original_size: '8' },
      { id: 'tiny', asset_id: 'T', side: 'BUY', price: '0.4', original_size: '4' },
    ],
    'T',
    'O',
    (p) => Math.round(p * 100) / 100,
  );
  expect(rows.get(0.4)).toEqual({ backSize: 16, backIds: ['b1', 'b2'], laySize: 0, layIds: [] });
  expect(rows.get(0.3)).toEqual({ backSize: 0, backIds: [], laySize: 8, layIds: ['l1'] });
});

it.each([
  [1, 'email-proxy'],
  [2, 'metamask-safe'],
  [3, 'deposit-wallet'],
  [0, 'tipo-0'],
  [7, 'tipo-7'],
  [null, 'sem-login'],
  [undefined, 'sem-login'],
])('walletKindLabel(%s) is %s', (type, label) => {
  expect(walletKindLabel(type)).toBe(label);
});

it.each([
  { case: 'appears', a: null, b: { back: 1, backMed: 0.5, lay: 0, layMed: 0 }, changed: true },
  { case: 'disappears', a: { back: 1, backMed: 0.5, lay: 0, layMed: 0 }, b: null, changed: true },
  {
    case: 'size within 0.01',
    a: { back: 1, backMed: 0.5, lay: 0, layMed: 0 },
    b: { back: 1.01, backMed: 0.5, lay: 0, layMed: 0 },
    changed: false,
  },
  {
    case: 'size beyond 0.01',
    a: { back: 1, backMed: 0.5, lay: 0, layMed: 0 },
    b: { back: 1, backMed: 0.5, lay: 0.02, layMed: 0 },
    changed: true,
  },
  {
    case: 'average within 0.0005',
    a: { back: 1, backMed: 0.5, lay: 0, layMed: 0 },
    b: { back: 1, backMed: 0.5004, lay: 0, layMed: 0 },
    changed: false,
  },
  {
    case: 'average beyond 0.0005',
    a: { back: 1, backMed: 0.5, lay: 0, layMed: 0 },
    b: { back: 1, backMed: 0.5, lay: 0, layMed: 0.0006 },
    changed: true,
  },
  { case: 'none to none', a: null, b: null, changed: false },
])('the shown position $case', ({ a, b, changed }) => {
  expect(shownPositionChanged(a, b)).toBe(changed);
});
