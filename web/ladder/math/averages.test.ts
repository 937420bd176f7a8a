import { correctedAverage, priceCorrection, repairAverages, undoBuyFill, undoSellFill } from './averages';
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
