import { findSelfCross, ladderOrderLists, ladderOrderRow } from './orderRows';
import type { LadderOrderRow, OpenOrderRow } from './records';

const T = '111';
const O = '222';
const order = (o: Partial<OpenOrderRow>): OpenOrderRow => ({
  id: 'o1',
  asset_id: T,
  side: 'BUY',
  price: '0.5',
  original_size: '10',
  size_matched: '0',
  ...o,
});

describe('ladderOrderRow', () => {
  it.each([
    ['4.99 left', { original_size: '4.99' }, null],
    ['5 left', { original_size: '5' }, 5],
    ['8.04 − 3.04 as texts', { original_size: '8.04', size_matched: '3.04' }, 5],
    ['size when original_size is absent', { original_size: undefined, size: '7' }, 7],
    ['nothing matched when size_matched is absent', { size_matched: undefined }, 10],
    ['no size at all', { original_size: undefined }, null],
    ['a price that is no number', { price: 'abc' }, null],
    ['a missing price', { price: undefined }, null],
    ['another market', { asset_id: '999' }, null],
  ])('%s', (_, o, remaining) => {
    const row = ladderOrderRow(order(o), T, O);
    expect(row?.remaining ?? null).toBe(remaining);
  });

  it('an opposite-token BUY at 0.40 is a lay at 0.60, odds 1.6667', () => {
    const row = ladderOrderRow(order({ asset_id: O, price: '0.40' }), T, O)!;
    expect(row).toMatchObject({ isOpp: true, isLay: true, price: 0.4, value: 4 });
    expect(row.ladderPrice).toBeCloseTo(0.6, 12);
    expect(row.odd).toBeCloseTo(1.6667, 4);
  });

  it('reads token_id when asset_id is absent, and SELL on this token lays', () => {
    const row = ladderOrderRow(order({ asset_id: undefined, token_id: T, side: 'sell' }), T, O)!;
    expect(row).toMatchObject({ isOpp: false, isLay: true, ladderPrice: 0.5, odd: 2 });
  });

  it('without an opposite token only this token counts', () => {
    expect(ladderOrderRow(order({ asset_id: O }), T, null)).toBeNull();
  });
});

describe('ladderOrderLists', () => {
  it('lists accepted orders with their new-entry mark and what is held', () => {
    const orders = [order({ id: 'a' }), order({ id: 'b', original_size: '3' }), order({ id: 'c', asset_id: O })];
    const lists = ladderOrderLists(orders, { size: 10, avgPrice: 0.4, oppSize: 4, oppAvg: 0.75 }, T, O, new Set(['c']));
    expect(lists.unmatched.map((u) => [u.id, u.isLay, u.entradaNova])).toEqual([
      ['a', false, false],
      ['c', true, true],
    ]);
    expect(lists.matched).toEqual([
      { isLay: false, odd: 2.5, size: 10, value: 4 },
      { isLay: true, odd: 4, size: 4, value: 3 },
    ]);
  });

  it('holds nothing without a position or with empty sides', () => {
    expect(ladderOrderLists([], null, T, O, new Set()).matched).toEqual([]);
    expect(ladderOrderLists([], { size: 0, avgPrice: 0, oppSize: 0, oppAvg: 0 }, T, O, new Set()).matched).toEqual([]);
  });
});

describe('findSelfCross', () => {
  const row = (id: string, isLay: boolean, ladderPrice: number): LadderOrderRow => ({
    id,
    isOpp: false,
    isLay,
    price: ladderPrice,
    ladderPrice,
    odd: 1 / ladderPrice,
    remaining: 10,
    value: 10 * ladderPrice,
  });

  it.each([
    ['new lay reaches a back exactly 10⁻⁶ below', true, 0.5, row('b', false, 0.5 - 1e-6), 'b'],
    ['new lay misses a back further below', true, 0.5, row('b', false, 0.5 - 2e-6), null],
    ['new back reaches a lay exactly 10⁻⁶ above', false, 0.5, row('l', true, 0.5 + 1e-6), 'l'],
    ['new back misses a lay further above', false, 0.5, row('l', true, 0.5 + 2e-6), null],
    ['new lay never crosses a lay', true, 0.5, row('l', true, 0.9), null],
    ['new back never crosses a back', false, 0.5, row('b', false, 0.1), null],
    ['a row without a finite price', false, 0.5, row('x', true, NaN), null],
  ])('%s', (_, isLay, ladderPrice, r, id) => {
    expect(findSelfCross({ isLay, ladderPrice }, [r])?.id ?? null).toBe(id);
  });

  it('returns the first row that crosses', () => {
    const rows = [row('far', true, 0.7), row('a', true, 0.45), row('b', true, 0.4)];
    expect(findSelfCross({ isLay: false, ladderPrice: 0.5 }, rows)?.id).toBe('a');
  });
});
