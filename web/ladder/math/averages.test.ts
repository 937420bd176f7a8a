import {
  applyBuyFill,
  applySellFill,
  correctedAverage,
  priceCorrection,
  repairAverages,
  undoBuyFill,
  undoSellFill,
} from './averages';
import type { LadderPosition } from './records';

const pos = (size: number, avgPrice: number, oppSize = 0, oppAvg = 0): LadderPosition => ({
  size,
  avgPrice,
  oppSize,
  oppAvg,
});

describe('repairAverages', () => {
  it.each([
    ['a local average for an equal size', pos(10, 0.5), pos(10.01, 0.42), 0.6, undefined, pos(10, 0.42)],
    ['sizes that differ keep the server', pos(10, 0.5), pos(10.02, 0.42), 0.6, undefined, pos(10, 0.5)],
    ['the flag off keeps a positive server average', pos(10, 0.5), pos(10, 0.42), 0.6, { prim: false }, pos(10, 0.5)],
    ['the flag off still fills a missing average', pos(10, 0), pos(4, 0.42), 0.6, { prim: false }, pos(10, 0.42)],
    ['no local average falls back to the price', pos(10, -1), null, 0.6, undefined, pos(10, 0.6)],
    ['the opposite side falls back to 1 − p', pos(0, 0, 5, 0), null, 0.6, undefined, pos(0, 0, 5, 0.4)],
    ['no price and nothing local takes the local side as it is', pos(10, 0, 5, 0), null, 1, undefined, pos(0, 0, 0, 0)],
    ['an empty side is left alone', pos(0, 0.3, 5, 0.2), pos(0, 0.9, 5, 0.25), 0.6, { opp: false }, pos(0, 0.3, 5, 0.2)],
  ])('%s', (_, rest, local, price, flags, repaired) => {
    const out = repairAverages(rest, local, price, flags);
    expect(out).toEqual(repaired);
    expect(out).not.toBe(rest);
  });
});

describe('applying fills', () => {
  it.each([
    ['a buy onto nothing', 'BUY', 0, 0, 10, 0.4, { size: 10, avg: 0.4, removed: 0, realized: 0 }],
    ['a buy onto a side, size-weighted', 'BUY', 10, 0.4, 10, 0.5, { size: 20, avg: 0.45, removed: 0, realized: 0 }],
    ['a sale of part, at the side average', 'SELL', 20, 0.4, 5, 0.55, { size: 15, avg: 0.4, removed: 5, realized: 0.75 }],
    ['a sale of it all', 'SELL', 20, 0.4, 20, 0.3, { size: 0, avg: 0, removed: 20, realized: -2 }],
    [
      'a sale of more than the side holds takes only what it holds',
      'SELL',
      4,
      0.5,
      10,
      0.6,
      { size: 0, avg: 0, removed: 4, realized: 0.4 },
    ],
  ] as const)('%s', (_n, side, size, avg, qty, price, want) => {
    const got = (side === 'BUY' ? applyBuyFill : applySellFill)(size, avg, qty, price);
    expect(got.size).toBeCloseTo(want.size, 9);
    expect(got.avg).toBeCloseTo(want.avg, 9);
    expect(got.removed).toBeCloseTo(want.removed, 9);
    expect(got.realized).toBeCloseTo(want.realized, 9);
  });

  it.each([
    [12, 0.41, 7.5, 0.47],
    [0, 0, 5, 0.3],
  ])('a buy applied to %s at %s and taken back leaves the side as it was', (size, avg, qty, price) => {
    const on = applyBuyFill(size, avg, qty, price);
    const back = undoBuyFill(on.size, on.avg, qty, price);
    expect(back.size).toBeCloseTo(size, 9);
    expect(back.avg).toBeCloseTo(avg, 9);
  });

  it('a sale applied and taken back restores the side and its realized result', () => {
    const on = applySellFill(20, 0.4, 8, 0.55);
    const back = undoSellFill(on.size, on.avg, 8, 0.55, 0.4);
    expect([back.size, back.avg, back.realizadoADesfazer]).toEqual([20, 0.4, on.realized]);
  });
});

describe('undoing and correcting fills', () => {
  it('undoSellFill returns the shares at the average they left with', () => {
    const r = undoSellFill(6, 0.4, 4, 0.6, 0.5);
    expect(r.size).toBe(10);
    expect(r.avg).toBeCloseTo(0.44, 9);
    expect(r.realizadoADesfazer).toBeCloseTo(0.4, 9);
    expect(undoSellFill(6, 0.4, 4, 0.6, 0).realizadoADesfazer).toBeCloseTo(0.8, 9);
    expect(undoSellFill(0, 0, 0, 0.6, 0)).toEqual({ size: 0, avg: 0, realizadoADesfazer: 0 });
  });

  it.each([
    [10, 0.5, 4, 0.6, 6, 2.6 / 6],
    [3, 0.5, 5, 0.5, 0, 0],
    [10, 0.1, 5, 0.9, 5, 0],
  ])('undoBuyFill(%s @ %s less %s @ %s) leaves %s @ %s', (size, avg, qty, price, left, leftAvg) => {
    const r = undoBuyFill(size, avg, qty, price);
    expect(r.size).toBe(left);
    expect(r.avg).toBeCloseTo(leftAvg, 9);
    expect(r.realizadoADesfazer).toBe(0);
  });

  it.each([
    [10, 0.5, 0.48, -0.2],
    [0, 0.5, 0.48, 0],
    [10, NaN, 0.48, 0],
    [10, 0.5, Infinity, 0],
  ])('priceCorrection(%s, %s, %s) = %s', (qty, limit, real, adj) => {
    expect(priceCorrection(qty, limit, real)).toBeCloseTo(adj, 9);
  });

  it.each([
    [10, 0.5, -0.2, 0.48],
    [10, 0.1, -5, 0],
    [0, 0.5, 3, 0.5],
  ])('correctedAverage(%s, %s, %s) = %s', (size, avg, adj, out) => {
    expect(correctedAverage(size, avg, adj)).toBeCloseTo(out, 9);
  });
});
