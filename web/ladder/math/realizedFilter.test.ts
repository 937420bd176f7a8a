import {
  acceptRealizedReading,
  freeRealizedJumps,
  markLocalRealizedChange,
  realizedReadingFilter,
  type RealizedReadingFilter,
} from './realizedFilter';

const T0 = 1_700_000_000_000;

/** Feeds readings in turn, each [reading, ms after T0, local figure]; returns the verdicts. */
function run(state: RealizedReadingFilter, readings: [number, number, number][]) {
  const verdicts: boolean[] = [];
  for (const [reading, at, local] of readings) {
    const r = acceptRealizedReading(state, reading, T0 + at, local);
    verdicts.push(r.accept);
    state = r.next;
  }
  return { verdicts, state };
}

const seededAt = (value: number) => acceptRealizedReading(realizedReadingFilter(), value, T0, value).next;

describe('acceptRealizedReading', () => {
  it('accepts a first reading and remembers it', () => {
    const r = acceptRealizedReading(realizedReadingFilter(), 4, T0, 0);
    expect(r).toEqual({
      accept: true,
      next: { ...realizedReadingFilter(), seeded: true, baseline: 4, sawNonZero: true },
    });
  });

  it('after a non-zero figure, takes a zero only when it comes twice in a row', () => {
    const { verdicts, state } = run(seededAt(10), [
      [0, 1000, 10],
      [0, 2000, 10],
    ]);
    expect(verdicts).toEqual([false, true]);
    expect(state).toMatchObject({ baseline: 0, zeroStreak: 0 });
  });

  it('takes a zero at once while no non-zero figure was ever seen', () => {
    expect(run(seededAt(0), [[0, 1000, 0]]).verdicts).toEqual([true]);
  });

  it('takes a jump of 3 from 10 only when repeated 5 s after its first sight', () => {
    const { verdicts } = run(seededAt(10), [
      [13, 0, 10],
      [13, 4000, 10],
      [13.004, 5000, 10],
    ]);
    expect(verdicts).toEqual([false, false, true]);
  });

  it('a different jump starts the wait again', () => {
    const { verdicts, state } = run(seededAt(10), [
      [13, 0, 10],
      [14, 4000, 10],
      [14, 8000, 10],
    ]);
    expect(verdicts).toEqual([false, false, false]);
    expect(state.saltoPendente).toEqual({ valor: 14, desde: T0 + 4000 });
  });

  it('lets small moves through: the jump threshold is max(0.5, 5 % of the local figure)', () => {
    expect(run(seededAt(10), [[10.5, 0, 10]]).verdicts).toEqual([true]);
    expect(run(seededAt(100), [[104.9, 0, 100]]).verdicts).toEqual([true]);
    expect(run(seededAt(100), [[105.1, 0, 100]]).verdicts).toEqual([false]);
  });

  describe('with an own change pending', () => {
    const pending = markLocalRealizedChange(seededAt(10), T0);

    it.each([
      ['the full local move', 12, true],
      ['more than the local move', 12.7, true],
      ['the local move less 0.005', 11.995, true],
      ['too little of the move', 11.5, false],
      ['the other way', 8, false],
      ['a zero', 0, false],
    ])('a reading with %s: %s', (_, reading, accepted) => {
      expect(acceptRealizedReading(pending, reading, T0 + 1000, 12).accept).toBe(accepted);
    });

    it('a local figure back at the baseline needs any real move', () => {
      expect(acceptRealizedReading(pending, 10.004, T0 + 1000, 10).accept).toBe(false);
      expect(acceptRealizedReading(pending, 10.5, T0 + 1000, 10).accept).toBe(true);
    });

    it('agrees with any non-zero reading when there is no baseline', () => {
      const fresh = markLocalRealizedChange(realizedReadingFilter(), T0);
      expect(acceptRealizedReading(fresh, -3, T0 + 1, 5).accept).toBe(true);
      expect(acceptRealizedReading(fresh, 0, T0 + 1, 5).accept).toBe(false);
    });

    it('expires after 30,000 ms and then lets every jump through', () => {
      expect(acceptRealizedReading(pending, 11, T0 + 30_000, 12).accept).toBe(false);
      expect(acceptRealizedReading(pending, 11, T0 + 30_001, 12).accept).toBe(true);
      expect(acceptRealizedReading(pending, 50, T0 + 30_001, 12).accept).toBe(true);
    });

    it('an accepted reading ends the pending change', () => {
      const r = acceptRealizedReading(pending, 12, T0 + 1000, 12);
      expect(r.next).toMatchObject({ pendingSince: 0, baseline: 12, sawNonZero: true });
    });
  });

  it('free jumps pass for 120,000 ms', () => {
    const free = freeRealizedJumps({ ...seededAt(10), saltoPendente: { valor: 20, desde: T0 } }, T0);
    expect(free).toMatchObject({ saltoLivreAte: T0 + 120_000, saltoPendente: null });
    expect(acceptRealizedReading(free, 20, T0 + 119_999, 10).accept).toBe(true);
    expect(acceptRealizedReading(free, 20, T0 + 120_000, 10).accept).toBe(false);
  });
});

it('markLocalRealizedChange seeds the filter and keeps the baseline', () => {
  expect(markLocalRealizedChange({ ...realizedReadingFilter(), baseline: 3, zeroStreak: 1 }, T0)).toEqual({
    ...realizedReadingFilter(),
    seeded: true,
    sawNonZero: true,
    pendingSince: T0,
    baseline: 3,
    zeroStreak: 1,
  });
});
