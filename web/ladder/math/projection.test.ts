import { applyProjection, outcomePnl, projectOrder } from './projection';

describe('projectOrder', () => {
  it.each([
    // side, value mode, money, amount → shares, win, risk
    ['back', 'cotas', false, 10, 10, 6, 4],
    ['lay', 'cotas', false, 10, 10, 4, 6],
    ['back', 'stake', true, 10, 25, 15, 10],
    ['lay', 'stake', true, 10, 25, 10, 15],
    ['back', 'liability', true, 10, 25, 15, 10],
    ['lay', 'liability', true, 12, 20, 8, 12],
  ] as const)('%s in %s mode', (side, mode, money, amount, shares, win, risk) => {
    const p = projectOrder(side, 0.4, amount, money, mode);
    expect(p.odd).toBe(2.5);
    expect(p.shares).toBeCloseTo(shares, 9);
    expect(p.win).toBeCloseTo(win, 9);
    expect(p.risk).toBeCloseTo(risk, 9);
  });
});

describe('applyProjection', () => {
  const base = { ifThisWins: 1, ifThisLoses: -1 };
  const proj = { odd: 2.5, shares: 10, win: 6, risk: 4 };

  it.each([
    ['no fee', undefined, 0],
    ['a fee', 0.25, 0.25],
    ['a negative fee', -1, 0],
    ['a NaN fee', NaN, 0],
  ])('%s', (_, fee, charged) => {
    expect(applyProjection(base, 'back', proj, fee)).toEqual({
      ifThisWins: 7 - charged,
      ifThisLoses: -5 - charged,
    });
    expect(applyProjection(base, 'lay', proj, fee)).toEqual({
      ifThisWins: -3 - charged,
      ifThisLoses: 5 - charged,
    });
  });
});

describe('outcomePnl', () => {
  it('10 at 0.40 against 10 opposite at 0.55 locks 0.50 in both outcomes', () => {
    const o = outcomePnl(0, { size: 10, avgPrice: 0.4, oppSize: 10, oppAvg: 0.55 });
    expect(o.ifThisWins).toBeCloseTo(0.5, 9);
    expect(o.ifThisLoses).toBeCloseTo(0.5, 9);
    expect(o.edge).toBeCloseTo(0.5, 9);
    expect(o.locked).toBe(true);
  });

  it('without a position only the realized figure counts', () => {
    expect(outcomePnl(2, null)).toEqual({ ifThisWins: 2, ifThisLoses: 2, edge: 2, locked: true });
    expect(outcomePnl(0.005, undefined).locked).toBe(false);
  });
});
