import { describe, expect, it } from 'vitest';
import { decimalOf, matchTickSize, orderAmounts } from './orderAmounts';

describe('matchTickSize', () => {
  it.each([
    [0.01, '0.01'],
    [0.0100000000001, '0.01'],
    [0.0025, '0.0025'],
    [0.1, '0.1'],
  ])('%s matches %s', (tick, expected) => expect(matchTickSize(tick)).toBe(expected));

  it.each([0.02, 0.05, 0])('%s is refused', (tick) =>
    expect(() => matchTickSize(tick)).toThrow(`Tick de mercado desconhecido (${tick}) — a ordem não foi enviada`),
  );
});

describe('orderAmounts', () => {
  it.each([
    // side, size, price, tick, maker, taker
    ['BUY', 10, 0.57, '0.01', '5700000', '10000000'],
    ['SELL', 7.339, 0.333, '0.001', '7330000', '2440890'],
    ['BUY', 5, 0.565, '0.01', '2850000', '5000000'], // price half-up to 0.57
    ['BUY', 123.456, 0.0025, '0.0025', '308625', '123450000'],
    ['SELL', 1e-7, 0.5, '0.01', '0', '0'],
    ['BUY', 1.15, 0.29, '0.01', '333500', '1150000'],
    ['SELL', 99999.99, 0.9999, '0.0001', '99999990000', '99989990001'],
  ] as const)('%s %s at %s (tick %s)', (side, size, price, tick, maker, taker) => {
    expect(orderAmounts(side, size, price, tick)).toEqual({ makerAmount: maker, takerAmount: taker });
  });

  it('reads exponent forms exactly', () => {
    expect(decimalOf(1e-7)).toEqual({ units: 1n, scale: 7 });
    expect(decimalOf(1e21)).toEqual({ units: 10n ** 21n, scale: 0 });
    expect(decimalOf(0.1 + 0.2)).toEqual({ units: 30000000000000004n, scale: 17 });
  });
});
