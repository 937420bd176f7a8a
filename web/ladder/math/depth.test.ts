import { depthBars } from './depth';

describe('depthBars', () => {
  it.each([
    // price, bid, ask, bestBid, bestAsk, back, lay
    ['below the best ask keeps the bids', 0.45, 100, 50, 0.45, 0.5, 100, 0],
    ['at the best ask drops the bids', 0.5, 100, 50, 0.45, 0.5, 0, 50],
    ['beyond the best bid drops the asks', 0.4, 100, 50, 0.45, 0.5, 100, 0],
    ['between the sides keeps both', 0.47, 100, 50, 0.45, 0.5, 100, 50],
    ['a crossed book keeps both', 0.5, 100, 50, 0.52, 0.5, 100, 50],
    ['an empty bid side drops nothing of the asks', 0.3, 0, 50, 0, 0.5, 0, 50],
  ])('%s', (_, price, bid, ask, bestBid, bestAsk, back, lay) => {
    const d = depthBars(price, bid, ask, bestBid, bestAsk, false, false);
    expect([d.backVal, d.layVal]).toEqual([back, lay]);
  });

  it('swaps the sides', () => {
    const d = depthBars(0.47, 100, 50, 0.45, 0.5, false, true);
    expect([d.backVal, d.layVal]).toEqual([50, 100]);
  });

  it.each([
    [false, 2500, 2500, 50],
    [false, 9000, 9000, 100],
    [true, 2500, 1250, 50],
    [true, 6000, 3000, 100],
  ])('money %s: %s shares at 0.5 give %s and %s %%', (money, size, val, depth) => {
    const d = depthBars(0.5, size, 0, 0, 0, money, false);
    expect([d.backVal, d.backDepth]).toEqual([val, depth]);
  });
});
