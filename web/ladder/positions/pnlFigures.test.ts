import type { Fill } from '@ladder/math/records';
import { fillValue } from './pnlFigures';

const fd = { r: 0.1, e: 1, to: true };
const f = (side: Fill['side']): Fill => ({ time: 0, asset: 'TOK', side, size: 10, price: 0.5 });

describe('fillValue', () => {
  it.each([
    ['SELL', true, 5 - 0.25],
    ['BUY', true, 5 + 0.25],
    ['SELL', false, 5],
    ['BUY', false, 5],
  ] as const)('%s with fees shown %s', (side, showFees, want) => {
    expect(fillValue(f(side), showFees, fd)).toBeCloseTo(want, 9);
  });
});
