import { exitVwap } from './exitVwap';
import { balanceFromRefusal, isSellRetryKind, phantomPositionSize, sellRefusalKind } from './refusalKinds';
import { splitPairs } from './splitPairs';

const refusal = (rest: string) => `not enough balance / allowance: ${rest}`;

describe('sellRefusalKind', () => {
  it.each([
    [refusal('balance: 0, sum of active orders: 10000000, order amount: 10000000'), false, 'reservada'],
    [refusal('balance: 10000000, sum of matched orders: 5000000, order amount: 10000000'), true, 'reservada'],
    ['sum of matched orders: 1 while selling', false, 'reservada'],
    [refusal('order amount: 10000000'), false, 'incerta'],
    ['the balance is not enough -> balance: unknown', true, 'incerta'],
    [refusal('balance: 8000000, sum of active orders: 0, order amount: 10000000'), true, 'liquidando'],
    [refusal('balance: 8000000, sum of active orders: 0, order amount: 10000000'), false, 'faltaCota'],
    ['Not Enough Balance: BALANCE: 0', false, 'faltaCota'],
    ['order crosses the book', true, null],
    ['invalid tick size', false, null],
  ])('%s (recent own trade %s) → %s', (text, recent, kind) => {
    expect(sellRefusalKind(text, recent)).toBe(kind);
  });

  it('retries only reserved and unclear balances', () => {
    expect((['reservada', 'incerta', 'liquidando', 'faltaCota', null] as const).map(isSellRetryKind)).toEqual([
      true,
      true,
      false,
      false,
      false,
    ]);
  });
});

describe('balanceFromRefusal and phantomPositionSize', () => {
  it.each([
    [refusal('balance: 8000000, order amount: 10000000'), 8],
    [refusal('balance: 0'), 0],
    [refusal('balance: 8000000, sum of active orders: 2000000'), null],
    [refusal('balance: -5000000'), null],
    [refusal('order amount: 10000000'), null],
    ['balance is not enough: balance: 8000000', null],
  ])('%s → %s', (text, balance) => {
    expect(balanceFromRefusal(text)).toBe(balance);
  });

  it.each([
    [10, 8, 8],
    [8.005, 8, null],
    [8.02, 8, 8],
    [8, 8, null],
    [3, 0, 0],
  ])('shown %s against balance %s → %s', (shown, balance, want) => {
    expect(phantomPositionSize(shown, balance)).toBe(want);
  });
});

describe('exitVwap', () => {
  const bids = new Map([
    [0.5, 10],
    [0.48, 0],
    [0.45, 20],
    [1.2, 50],
  ]);
  const asks = new Map([
    [0.6, 5],
    [0.7, 10],
    [0, 40],
  ]);
  it('takes bids from the top, skipping empty and impossible levels', () => {
    expect(exitVwap(20, false, bids, asks)).toBeCloseTo((10 * 0.5 + 10 * 0.45) / 20, 9);
  });
  it('reads asks as 1 − ask for the opposite token, lowest first', () => {
    expect(exitVwap(10, true, bids, asks)).toBeCloseTo((5 * 0.4 + 5 * 0.3) / 10, 9);
  });
  it('a thin book gives the average of what it has; an empty one gives 0', () => {
    expect(exitVwap(100, false, new Map([[0.4, 5]]), asks)).toBeCloseTo(0.4, 9);
    expect(exitVwap(10, false, new Map(), asks)).toBe(0);
    expect(exitVwap(10, true, bids, new Map())).toBe(0);
    expect(exitVwap(0, false, bids, asks)).toBe(0);
  });
});

describe('splitPairs', () => {
  it.each([
    [10.456, 3, { par: 3, sobraBack: 7.45, sobraLay: 0 }],
    [3, 10.456, { par: 3, sobraBack: 0, sobraLay: 7.45 }],
    [10, 10, { par: 10, sobraBack: 0, sobraLay: 0 }],
    [-2, 5, { par: 0, sobraBack: 0, sobraLay: 5 }],
  ])('splitPairs(%s, %s)', (back, lay, want) => {
    expect(splitPairs(back, lay)).toEqual(want);
  });
});
