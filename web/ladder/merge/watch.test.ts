import { describe, expect, it } from 'vitest';
import { AUTO_MERGE_WATCH, afterMerge, armWatch, idleWatch, watchTick, type AutoMergeWatch } from './watch';

/** Runs a timeline: the pairs grow from `from` at time 0, then one tick every 2 s reads each value. */
function timeline(readings: number[], from = 0, w0: AutoMergeWatch = idleWatch()) {
  const grown = readings[0];
  let { watch } = armWatch(w0, grown, from, 0, true);
  const merges: number[] = [];
  readings.forEach((pairs, i) => {
    const t = watchTick(watch, pairs, (i + 1) * AUTO_MERGE_WATCH.intervaloMs);
    watch = t.watch;
    if (t.merge) merges.push(i + 1);
  });
  return { merges, watch };
}

describe('the automatic-merge watch', () => {
  it.each<[string, number[], number[]]>([
    ['4, 4, 4 merges at the third tick', [4, 4, 4], [3]],
    ['4, 4.01, 4.01, 4.01 merges at the fourth', [4, 4.01, 4.01, 4.01], [4]],
    ['readings within 0.005 count as equal', [4, 4.004, 4.001], [3]],
    ['exactly one pair never merges', [1, 1, 1, 1, 1], []],
    ['a reading at or below one breaks the run', [4, 4, 1, 4, 4], []],
  ])('%s', (_name, readings, merges) => {
    expect(timeline(readings).merges).toEqual(merges);
  });

  it('opens a window only on a growth above 0.005, reports the opening once, and not while blocked or merging', () => {
    expect(armWatch(idleWatch(), 4, 0, 1_000, true)).toEqual({ watch: { ...idleWatch(), ate: 91_000 }, opened: true });
    const open = armWatch(idleWatch(), 4, 0, 1_000, true).watch;
    expect(armWatch(open, 5, 4, 2_000, true)).toEqual({ watch: { ...open, ate: 92_000 }, opened: false });
    expect(armWatch(idleWatch(), 4.004, 4, 0, true).opened).toBe(false);
    expect(armWatch(idleWatch(), 3, 4, 0, true).opened).toBe(false);
    expect(armWatch(idleWatch(), 4, 0, 0, false).opened).toBe(false);
    expect(armWatch({ ...idleWatch(), emVoo: true }, 4, 0, 0, true).opened).toBe(false);
    expect(armWatch({ ...idleWatch(), bloqueadaAte: 5_000 }, 4, 0, 4_999, true).opened).toBe(false);
    expect(armWatch({ ...idleWatch(), bloqueadaAte: 5_000 }, 4, 0, 5_000, true).opened).toBe(true);
  });

  it('closes the window past its end, and a merge in flight stops the ticks', () => {
    const open = armWatch(idleWatch(), 4, 0, 0, true).watch;
    expect(watchTick(open, 4, 90_001)).toEqual({ watch: { ...open, ate: 0, ultima: 0, iguais: 0 }, merge: false });
    const merging = timeline([4, 4, 4]).watch;
    expect(merging).toMatchObject({ ate: 0, emVoo: true });
    expect(watchTick(merging, 4, 10_000)).toEqual({ watch: merging, merge: false });
  });

  it.each([
    ['ok', 1_000 + 90_000],
    ['falhou', 1_000 + 600_000],
    ['sem-suporte', Infinity],
    ['sem-pares', 0],
  ] as const)('after %s no window opens before %s', (verdict, until) => {
    const w = afterMerge({ ate: 5, ultima: 4, iguais: 2, bloqueadaAte: 0, emVoo: true }, verdict, 1_000);
    expect(w).toEqual({ ate: 0, ultima: 0, iguais: 0, bloqueadaAte: until, emVoo: false });
  });

  it('after "sem-suporte" no window opens again however the pairs grow', () => {
    const w = afterMerge(idleWatch(), 'sem-suporte', 0);
    for (const [t, pairs] of [
      [1_000, 10],
      [10_000_000, 100],
    ])
      expect(armWatch(w, pairs, 0, t, true).opened).toBe(false);
  });
});
