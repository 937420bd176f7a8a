import { describe, expect, it } from 'vitest';
import {
  centsText,
  moneyText,
  normalizePosition,
  percentText,
  positionLists,
  positionTarget,
  type PositionCard,
} from './positions';

describe('normalizePosition', () => {
  it('reads camel-case and snake-case keys alike', () => {
    const camel = normalizePosition({
      asset: 't1',
      size: '10',
      avgPrice: 0.4,
      curPrice: '0.5',
      initialValue: 4,
      currentValue: 5,
      cashPnl: 1,
      percentPnl: 25,
      conditionId: 'c',
      eventId: 'e',
      oppositeAsset: 't2',
      oppositeOutcome: 'No',
      title: 'T',
      outcome: 'Yes',
      redeemable: true,
    });
    const snake = normalizePosition({
      token_id: 't1',
      size: 10,
      avg_price: '0.4',
      cur_price: 0.5,
      initial_value: '4',
      current_value: 5,
      cash_pnl: 1,
      percent_pnl: 25,
      conditionId: 'c',
      eventId: 'e',
      opposite_token_id: 't2',
      opposite_outcome: 'No',
      title: 'T',
      outcome: 'Yes',
      redeemable: true,
    });
    expect(snake).toEqual(camel);
    expect(camel).toMatchObject({ tokenId: 't1', size: 10, value: 5, oppTokenId: 't2', oppOutcome: 'No', redeemable: true });
  });

  it('derives what is missing', () => {
    expect(normalizePosition({ asset: 't', size: 10, avgPrice: 0.4, curPrice: 0.3 })).toMatchObject({
      invested: 4,
      value: 3,
      pnl: -1,
      pctPnl: -25,
      redeemable: false,
      title: '',
    });
    expect(normalizePosition({ asset: 't', size: 2, curPrice: 0.5 })).toMatchObject({ invested: 0, pctPnl: 0 });
  });

  it.each([
    ['no token', { size: 1 }],
    ['zero size', { asset: 't', size: 0 }],
    ['size not numeric', { asset: 't', size: 'x' }],
    ['not a record', 'x'],
  ])('drops a row with %s', (_n, row) => {
    expect(normalizePosition(row)).toBeNull();
  });

  it('is redeemable only when exactly true', () => {
    expect(normalizePosition({ asset: 't', size: 1, redeemable: 'true' })?.redeemable).toBe(false);
  });
});

it('orders active and settled positions, counts the redeemable ones and totals the active ones', () => {
  const lists = positionLists([
    { asset: 'a', size: 1, currentValue: 2, initialValue: 1 },
    { asset: 'b', size: 1, currentValue: 2, initialValue: 3 },
    { asset: 'c', size: 1, currentValue: 5, initialValue: 4 },
    { asset: 'x' },
    { asset: 'r1', size: 1, currentValue: 0, cashPnl: -1, redeemable: true },
    { asset: 'r2', size: 1, currentValue: 0, cashPnl: -3, redeemable: true },
    { asset: 'r3', size: 1, currentValue: 0.01, cashPnl: 0, redeemable: true },
  ]);
  expect(lists.active.map((c) => c.tokenId)).toEqual(['c', 'b', 'a']);
  expect(lists.settled.map((c) => c.tokenId)).toEqual(['r3', 'r2', 'r1']);
  expect(lists.redeemableCount).toBe(1);
  expect(lists.totals).toEqual({ invested: 8, value: 9, pnl: 1, pct: 12.5, count: 3 });
  expect(positionLists([]).totals.pct).toBe(0);
});

it.each([
  [() => moneyText(1234.5), '$1,234.50'],
  [() => moneyText(-3), '-$3.00'],
  [() => moneyText(3, true), '+$3.00'],
  [() => moneyText(0, true), '$0.00'],
  [() => centsText(0.553), '55.3¢'],
  [() => percentText(12.345), '+12.35%'],
  [() => percentText(-4), '-4.00%'],
  [() => percentText(0), '0.00%'],
])('texts in en-US: %s', (make, want) => {
  localStorage.setItem('velatrix_lang', JSON.stringify({ lang: 'en' }));
  expect(make()).toBe(want);
});

describe("a position's ladder", () => {
  const card = (title: string): PositionCard => ({
    ...normalizePosition({
      asset: 't',
      size: 1,
      title,
      outcome: 'Yes',
      oppositeAsset: 'o',
      oppositeOutcome: 'No',
      conditionId: 'c',
    })!,
  });
  it.each([
    ['Lakers vs Celtics: Lakers win ', 'Lakers vs Celtics — Lakers win · Yes'],
    ['Will it rain?', 'Will it rain? · Yes'],
  ])('%j', (title, want) => {
    expect(positionTarget(card(title))).toEqual({ tokenId: 't', title: want, oppTokenId: 'o', oppLabel: 'No', conditionId: 'c' });
  });
});
