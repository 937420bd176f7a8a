import { applyHold, restIsStale, shouldDropHold } from './holds';
import type { LadderPosition, PositionHold } from './records';

const pos = (size: number, avgPrice: number, oppSize = 0, oppAvg = 0): LadderPosition => ({
  size,
  avgPrice,
  oppSize,
  oppAvg,
});
const NOW = 1_700_000_000_000;
const hold = (before: LadderPosition, after: LadderPosition): PositionHold => ({
  pos: after,
  before,
  until: NOW + 90_000,
  kind: 'fill',
  orderId: 'o1',
});

describe('applyHold', () => {
  const bought = hold(pos(0, 0), pos(10, 0.4));

  it.each([
    ['the server still shows the old size', pos(0, 0), pos(10, 0.4), true],
    ['the server shows part of the fill', pos(5, 0.41), pos(5, 0.41), false],
    ['the server caught up', pos(10, 0.41), pos(10, 0.41), false],
  ])('a raised side, %s', (_, rest, shown, kept) => {
    const r = applyHold(rest, bought, NOW);
    expect(r.pos).toEqual(shown);
    expect(r.hold).toBe(kept ? bought : null);
  });

  it.each([
    ['the server still shows the shares sold', pos(0, 0, 10, 0.5), pos(0, 0, 0, 0), true],
    ['the server shows them gone', pos(0, 0, 0, 0), pos(0, 0, 0, 0), false],
    ['the server fell below the size before', pos(0, 0, 4, 0.5), pos(0, 0, 4, 0.5), false],
  ])('a lowered side, %s', (_, rest, shown, kept) => {
    const sold = hold(pos(0, 0, 10, 0.5), pos(0, 0, 0, 0));
    const r = applyHold(rest, sold, NOW);
    expect(r.pos).toEqual(shown);
    expect(!!r.hold).toBe(kept);
  });

  it('decides each side alone', () => {
    const both = hold(pos(0, 0, 10, 0.5), pos(10, 0.4, 0, 0));
    const r = applyHold(pos(10, 0.42, 10, 0.5), both, NOW);
    expect(r.pos).toEqual(pos(10, 0.42, 0, 0));
    expect(r.hold).toBe(both);
  });

  it('expires at exactly `until`', () => {
    expect(applyHold(pos(0, 0), bought, NOW + 89_999).pos).toEqual(pos(10, 0.4));
    expect(applyHold(pos(0, 0), bought, NOW + 90_000)).toEqual({ pos: pos(0, 0), hold: null });
  });

  it('shows the hold without a server position, and the server without a hold', () => {
    expect(applyHold(null, bought, NOW)).toEqual({ pos: pos(10, 0.4), hold: bought });
    expect(applyHold(pos(3, 0.2), null, NOW)).toEqual({ pos: pos(3, 0.2), hold: null });
  });
});

describe('shouldDropHold', () => {
  const fillHold = hold(pos(0, 0), pos(10, 0.4));
  const other = { ...fillHold, kind: 'manual' };
  it.each([
    ['none', fillHold, 'o1', false],
    ['any', fillHold, 'zz', true],
    ['any', null, 'o1', false],
    ['backed', fillHold, 'o1', false],
    ['backed', other, 'o1', true],
    ['backed', other, 'zz', false],
  ] as const)('%s on %o for order %s: %s', (rule, h, id, dropped) => {
    expect(shouldDropHold(rule, h, id)).toBe(dropped);
  });
});

it.each([
  [NOW, NOW - 1, true],
  [NOW, NOW, true],
  [NOW, NOW + 1, false],
  [NOW, null, true],
  [0, NOW, false],
  [null, null, false],
])('restIsStale(%s, %s) = %s', (applied, restApplied, stale) => {
  expect(restIsStale(applied, restApplied)).toBe(stale);
});
