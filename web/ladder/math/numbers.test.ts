import { cents, centsUp, remainingShares, within } from './numbers';

describe('cents and centsUp', () => {
  it.each([
    [1.239, 1.23, 1.24],
    [1.23, 1.23, 1.23],
    [0.29 * 3, 0.87, 0.87], // 0.8699999999999999
    [0.1 + 0.2, 0.3, 0.3], // 0.30000000000000004
    [0.004, 0, 0.01],
    [0, 0, 0],
    [-3, 0, 0],
    [NaN, 0, 0],
    [Infinity, 0, 0],
  ])('%s floors to %s and ceils to %s', (x, down, up) => {
    expect(cents(x)).toBe(down);
    expect(centsUp(x)).toBe(up);
  });
});

describe('remainingShares', () => {
  it.each([
    ['8.04', '3.04', 5],
    [8.04, 3.04, 5],
    ['100', '0', 100],
    ['4.99', 0, 4.99],
    ['10.005', '0', 10.01],
    ['5', '7', -2],
    ['abc', '0', NaN],
    ['', '0', NaN],
  ])('%s − %s = %s', (original, matched, left) => {
    expect(remainingShares(original, matched)).toBe(left);
  });
});

it('within is inclusive with a slack against decimal noise', () => {
  expect(within(0.3, 0.1 + 0.2, 0)).toBe(true);
  expect(within(1, 1.01, 0.01)).toBe(true);
  expect(within(1, 1.0101, 0.01)).toBe(false);
});
