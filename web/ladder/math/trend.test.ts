import { buildPriceGrid } from './priceGrid';
import { trendSlotLeft, trendTicks } from './trend';

describe('trendTicks', () => {
  const snap = buildPriceGrid(0.001, true).snap;

  it('keeps a run of trades on one row once, oldest slot first', () => {
    const marks = trendTicks(
      [
        { price: 0.5, dir: 0 },
        { price: 0.505, dir: 1 }, // same row as 0.5
        { price: 0.51, dir: 1 },
        { price: 0.5, dir: -1 },
      ],
      snap,
    );
    expect([...marks]).toEqual([
      [
        0.5,
        [
          { slot: 0, dir: 0 },
          { slot: 2, dir: -1 },
        ],
      ],
      [0.51, [{ slot: 1, dir: 1 }]],
    ]);
  });

  it('numbers only the last ten kept trades', () => {
    const history = Array.from({ length: 12 }, (_, i) => ({ price: (i + 1) / 100, dir: 1 }));
    const marks = trendTicks(history, snap);
    expect([...marks.keys()]).toEqual(history.slice(2).map((t) => t.price));
    expect(marks.get(0.03)).toEqual([{ slot: 0, dir: 1 }]);
    expect(marks.get(0.12)).toEqual([{ slot: 9, dir: 1 }]);
  });
});

it.each([
  [0, '5%'],
  [4, '45%'],
  [9, '95%'],
])('trendSlotLeft(%s) = %s', (slot, left) => {
  expect(trendSlotLeft(slot)).toBe(left);
});
