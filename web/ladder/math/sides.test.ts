import { isLayOrder, layPrice, oddOf } from './sides';

it.each([
  [0.4, false, 2.5],
  [0.4, true, 1 / 0.6],
  [0, false, 0],
  [1, true, 0],
  [-0.2, false, 0],
])('oddOf(%s, opp %s) = %s', (price, isOpp, odd) => {
  expect(oddOf(price, isOpp)).toBeCloseTo(odd, 12);
});

it.each([
  ['SELL', false, true],
  ['sell', false, true],
  ['BUY', false, false],
  ['BUY', true, true],
  ['SELL', true, false],
])('isLayOrder(%s, opp %s) = %s', (side, isOpp, lay) => {
  expect(isLayOrder(side, isOpp)).toBe(lay);
});

it.each([
  [0.6, 0.01, 0.4],
  [0.57, 0.01, 0.43],
  [0.9975, 0.0025, 0.0025],
  [0.333, 0.001, 0.667],
  [0.5501, 0.01, 0.45],
  [0.7, 0.1, 0.3],
  [0.42, 0, 0.58],
])('layPrice(%s, tick %s) = %s, exactly its decimal text', (p, tick, q) => {
  expect(layPrice(p, tick)).toBe(q);
});
