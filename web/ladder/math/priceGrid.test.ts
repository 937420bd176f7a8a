import { buildPriceGrid } from './priceGrid';

const range = (from: number, to: number, step = 1) => {
  const out: number[] = [];
  for (let k = from; k <= to; k += step) out.push(k);
  return out;
};

describe('buildPriceGrid', () => {
  it.each([true, false])('tick 0.01 has 99 single rows, grouping %s', (grouped) => {
    const g = buildPriceGrid(0.01, grouped);
    expect(g.prices).toEqual(range(1, 99).map((k) => k / 100));
    expect(g.span(0.5)).toBe(1);
    expect(g.decimals(0.5)).toBe(2);
  });

  it('tick 0.0001 grouped: fine bands at both ends, cents between', () => {
    const g = buildPriceGrid(0.0001, true);
    expect(g.prices).toEqual([
      ...range(1, 99).map((k) => k / 10000),
      ...range(100, 9800, 100).map((k) => k / 10000),
      ...range(9900, 9999).map((k) => k / 10000),
    ]);
    expect(g.prices.slice(98, 101)).toEqual([0.0099, 0.01, 0.02]);
    expect(g.snap(0.0347)).toBe(0.03);
    expect(g.snap(0)).toBe(0.0001);
    expect(g.snap(1)).toBe(0.9999);
  });

  it('tick 0.001 grouped: rows and their spans around the band edges', () => {
    const g = buildPriceGrid(0.001, true);
    expect(g.prices.slice(0, 11)).toEqual([0.001, 0.002, 0.003, 0.004, 0.005, 0.006, 0.007, 0.008, 0.009, 0.01, 0.02]);
    expect(g.prices.slice(-11)).toEqual([0.98, 0.99, 0.991, 0.992, 0.993, 0.994, 0.995, 0.996, 0.997, 0.998, 0.999]);
    const spans = [0.009, 0.01, 0.02, 0.98, 0.99, 0.999].map((p) => g.span(p));
    expect(spans).toEqual([1, 10, 10, 10, 1, 1]);
    expect([0.009, 0.01, 0.99].map((p) => g.decimals(p))).toEqual([3, 2, 3]);
  });

  it.each([
    [0.009, 0.009],
    [0.01, 0.01],
    [0.019, 0.01],
    [0.02, 0.02],
    [0.989, 0.98],
    [0.99, 0.99],
    [1.5, 0.999],
    [-1, 0.001],
  ])('tick 0.001 grouped snaps %s to %s', (price, row) => {
    expect(buildPriceGrid(0.001, true).snap(price)).toBe(row);
  });

  it.each([
    [0.01, 0.01, true],
    [0.01, 0.019, true],
    [0.01, 0.02, false],
    [0.01, 0.009, false],
    [0.98, 0.989, true],
    [0.98, 0.99, false],
    [0.99, 0.99, true],
    [0.99, 0.991, false],
  ])('tick 0.001 grouped: row %s covers %s is %s', (row, price, covered) => {
    expect(buildPriceGrid(0.001, true).covers(row, price)).toBe(covered);
  });

  it('sums every tick of a row, keyed by parsed decimal texts', () => {
    const g = buildPriceGrid(0.001, true);
    const book = new Map<number, number>();
    for (const k of range(975, 999)) book.set(Number((k / 1000).toFixed(3)), 1);
    expect(g.sum(book, 0.97)).toBe(5); // 0.975 … 0.979
    expect(g.sum(book, 0.98)).toBe(10); // 0.980 … 0.989
    expect(g.sum(book, 0.99)).toBe(1);
    expect(g.sum(new Map([[Number('0.3'), 7]]), 0.3)).toBe(7);
    expect(buildPriceGrid(0.1, false).sum(new Map([[Number('0.3'), 7]]), buildPriceGrid(0.1, false).prices[2])).toBe(7);
  });

  it.each(['0.1', '0.01', '0.005', '0.0025', '0.001', '0.0001'])(
    'every row of tick %s equals its own six-decimal text parsed back',
    (tick) => {
      for (const grouped of [true, false]) {
        const prices = buildPriceGrid(Number(tick), grouped).prices;
        expect(prices.map((p) => Number(p.toFixed(6)))).toEqual(prices);
      }
    },
  );

  it('a tick that is not positive means 0.01', () => {
    expect(buildPriceGrid(0, true).prices).toHaveLength(99);
    expect(buildPriceGrid(-0.5, false).prices[0]).toBe(0.01);
  });

  it('a tick of a whole unit has no rows, never a row at price 0', () => {
    expect(buildPriceGrid(1, true).prices).toEqual([]);
    expect(buildPriceGrid(0.5, false).prices).toEqual([0.5]);
  });

  it('dirOf takes the directed tick with the most size, the first on a tie', () => {
    const g = buildPriceGrid(0.001, true);
    const dirs = new Map([
      [0.021, 1],
      [0.022, -1],
      [0.023, 1],
    ]);
    const sizes = new Map([
      [0.02, 900], // no direction: ignored
      [0.021, 10],
      [0.022, 30],
      [0.023, 30],
    ]);
    expect(g.dirOf(dirs, sizes, 0.02)).toBe(-1);
    expect(g.dirOf(dirs, new Map(), 0.02)).toBe(1);
    expect(g.dirOf(dirs, sizes, 0.03)).toBe(0);
    expect(g.dirOf(new Map([[0.005, -1]]), sizes, 0.005)).toBe(-1);
  });
});
