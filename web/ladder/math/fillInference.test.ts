import { inferFill } from './fillInference';

const MICRO = 1e6;

describe('inferFill', () => {
  it.each([
    [
      '52 USDC for 100 shares in 10⁻⁶ units, BUY',
      { makingAmount: 52 * MICRO, takingAmount: 100 * MICRO },
      0.52,
      100,
      'BUY',
      100,
      0.52,
    ],
    [
      '52 USDC for 100 shares in 10⁻⁶ units, SELL',
      { makingAmount: 52 * MICRO, takingAmount: 100 * MICRO },
      0.52,
      100,
      'SELL',
      100,
      0.52,
    ],
    ['whole units as decimal texts, snake case', { making_amount: '52', taking_amount: '100' }, 0.52, 100, 'BUY', 100, 0.52],
    ['a partial fill in 10⁻⁶ units', { makingAmount: '26000000', takingAmount: '50000000' }, 0.52, 100, 'BUY', 50, 0.52],
    ['a price exactly 0.005 worse', { makingAmount: 52.5 * MICRO, takingAmount: 100 * MICRO }, 0.52, 100, 'BUY', 100, 0.525],
    [
      'shares within the slack, cut to the size',
      { makingAmount: 52_005_200, takingAmount: 100_010_000 },
      0.52,
      100,
      'BUY',
      100,
      0.52,
    ],
  ])('%s', (_, answer, limit, max, side, shares, price) => {
    const r = inferFill(answer, limit, max, side);
    expect(r.confirmed).toBe(true);
    expect(r.shares).toBeCloseTo(shares, 9);
    expect(r.price).toBeCloseTo(price, 9);
  });

  it.each([
    ['no amounts', {}, 0.52, 100, 'BUY'],
    ['no answer', null, 0.52, 100, 'BUY'],
    ['zero amounts', { makingAmount: 0, takingAmount: '0' }, 0.52, 100, 'BUY'],
    ['a negative amount', { makingAmount: -52, takingAmount: 100 }, 0.52, 100, 'BUY'],
    ['one zero amount', { makingAmount: 0, takingAmount: 100 * MICRO }, 0.52, 100, 'BUY'],
    ['an unreadable amount', { makingAmount: 'x', takingAmount: 100 * MICRO }, 0.52, 100, 'BUY'],
    ['a BUY just over 0.005 worse', { makingAmount: 52_510_000, takingAmount: 100 * MICRO }, 0.52, 100, 'BUY'],
    ['a SELL just over 0.005 worse', { makingAmount: 51_490_000, takingAmount: 100 * MICRO }, 0.52, 100, 'SELL'],
    ['shares just over the size + 0.01', { makingAmount: 52_005_720, takingAmount: 100_011_000 }, 0.52, 100, 'BUY'],
    ['a limit that is not positive', { makingAmount: 52 * MICRO, takingAmount: 100 * MICRO }, 0, 100, 'BUY'],
    ['a size that is not positive', { makingAmount: 52 * MICRO, takingAmount: 100 * MICRO }, 0.52, 0, 'BUY'],
    // Both readings fit a 20,000-share order at 0.52: 20,000 in whole units, 0.02 in millionths.
    ['20,000 shares in whole units', { makingAmount: 10400, takingAmount: 20000 }, 0.52, 20000, 'BUY'],
    ['0.015 shares in 10⁻⁶ units on the same order', { makingAmount: 7800, takingAmount: 15000 }, 0.52, 20000, 'BUY'],
  ])('%s infers nothing', (_, answer, limit, max, side) => {
    expect(inferFill(answer, limit, max, side)).toEqual({ shares: 0, price: limit, confirmed: false });
  });
});
