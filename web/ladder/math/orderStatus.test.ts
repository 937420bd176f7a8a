import { orderStatusAction, type OrderStatusInput } from './orderStatus';

const base: OrderStatusInput = {
  matched: 0,
  counted: 0,
  side: 'BUY',
  isCancel: false,
  isPlacement: false,
  optimistic: false,
};

describe('orderStatusAction', () => {
  it.each([
    ['more matched than booked', { matched: 7, counted: 2 }, { action: 'apply', qty: 5, counted: 7, dropHold: 'none' }],
    ['a change of 0.01 is noise', { matched: 2.01, counted: 2 }, { action: 'ignore', qty: 0, counted: 2, dropHold: 'none' }],
    [
      'an optimistic BUY the exchange matched less of',
      { matched: 4, counted: 10, optimistic: true },
      { action: 'shrink', qty: 6, counted: 4, dropHold: 'any' },
    ],
    [
      'an optimistic BUY cancelled with nothing matched',
      { matched: 0, counted: 10, optimistic: true, isCancel: true },
      { action: 'shrink', qty: 10, counted: 0, dropHold: 'any' },
    ],
    [
      'an optimistic BUY reported with nothing matched, not a cancellation',
      { matched: 0, counted: 10, optimistic: true },
      { action: 'ignore', qty: 0, counted: 10, dropHold: 'none' },
    ],
    [
      'an optimistic SELL never shrinks',
      { matched: 4, counted: 10, optimistic: true, side: 'SELL' },
      { action: 'ignore', qty: 0, counted: 10, dropHold: 'none' },
    ],
    [
      'a BUY booked without optimism never shrinks',
      { matched: 4, counted: 10, isCancel: true },
      { action: 'ignore', qty: 0, counted: 10, dropHold: 'backed' },
    ],
    [
      'a cancellation with nothing new',
      { matched: 3, counted: 3, isCancel: true },
      { action: 'ignore', qty: 0, counted: 3, dropHold: 'backed' },
    ],
    [
      'a placement with nothing matched',
      { matched: 0, counted: 0, isPlacement: true },
      { action: 'ignore', qty: 0, counted: 0, dropHold: 'backed' },
    ],
    [
      'a placement with shares matched',
      { matched: 3, counted: 3, isPlacement: true },
      { action: 'ignore', qty: 0, counted: 3, dropHold: 'none' },
    ],
  ])('%s', (_, input, result) => {
    const r = orderStatusAction({ ...base, ...input });
    expect({ ...r, qty: Math.round(r.qty * 1e9) / 1e9 }).toEqual(result);
  });
});
