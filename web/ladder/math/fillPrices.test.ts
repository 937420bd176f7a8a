import { effectiveFillPrice, isDuplicateFill } from './fillPrices';
import type { Fill } from './records';

describe('isDuplicateFill', () => {
  const seen: Fill = { time: 1000, asset: 'A', side: 'BUY', size: 10, price: 0.5 };
  it.each([
    ['the same fill', {}, true],
    ['the side in another case', { side: 'buy' }, true],
    ['size 0.01 off', { size: 10.01 }, true],
    ['size just over 0.01 off', { size: 10.0101 }, false],
    ['price 0.001 off', { price: 0.501 }, true],
    ['price just over 0.001 off', { price: 0.5011 }, false],
    ['45 s later', { time: 1045 }, true],
    ['just over 45 s earlier', { time: 954.99 }, false],
    ['the other side', { side: 'SELL' }, false],
    ['another token', { asset: 'B' }, false],
  ])('%s: %s', (_, change, dup) => {
    expect(isDuplicateFill({ ...seen, ...change } as Fill, [seen])).toBe(dup);
  });
});

describe('effectiveFillPrice', () => {
  it('counts an opposite-token maker at 1 − its price', () => {
    const p = effectiveFillPrice({
      asset_id: 'A',
      size: '10',
      maker_orders: [
        { asset_id: 'A', matched_amount: '6', price: '0.5' },
        { asset_id: 'B', matched_amount: '4', price: '0.45' },
        { asset_id: 'A', matched_amount: '0', price: '0.1' },
        { asset_id: 'A', matched_amount: '3', price: '1' },
      ],
    });
    expect(p).toBeCloseTo(0.52, 9);
  });

  it.each([
    ['makers summing 9.5 of 10', '9.5', '10', null],
    ['makers within 0.1 % of the size', '9.99', '10', 0.5],
    ['a trade without a size', '10', '0', null],
  ])('%s', (_, amount, size, price) => {
    const p = effectiveFillPrice({
      token_id: 'A',
      size,
      maker_orders: [{ token_id: 'A', matched_amount: amount, price: 0.5 }],
    });
    expect(p).toBe(price);
  });

  it('a trade without makers has no price', () => {
    expect(effectiveFillPrice({ asset_id: 'A', size: 10 })).toBeNull();
  });
});
