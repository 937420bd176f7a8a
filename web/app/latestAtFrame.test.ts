import { describe, expect, it } from 'vitest';
import type { Frames } from './frames';
import { latestAtFrame } from './latestAtFrame';

function fakeFrames(hidden = false) {
  const runs: (() => void)[] = [];
  const frames: Frames = { request: (run) => runs.push(run), cancel: () => {}, hidden: () => hidden };
  const frame = () => runs.splice(0).forEach((run) => run());
  return { frames, frame, requested: () => runs.length };
}

describe('latestAtFrame', () => {
  it('applies only the last value set, once, as the second frame after it starts', () => {
    const applied: (string | null)[] = [];
    const f = fakeFrames();
    const set = latestAtFrame((v: string | null) => applied.push(v), f.frames);
    set('a');
    set(null);
    expect(f.requested()).toBe(1);
    // The frame the engine draws at once for the move: nothing applied in it.
    f.frame();
    set('b');
    expect(applied).toEqual([]);
    f.frame();
    expect(applied).toEqual(['b']);
    set('c');
    f.frame();
    f.frame();
    expect(applied).toEqual(['b', 'c']);
    expect(f.requested()).toBe(0);
  });

  it.each([
    ['no frames', null],
    ['a hidden document', fakeFrames(true).frames],
  ])('applies at once with %s', (_name, frames) => {
    const applied: string[] = [];
    const set = latestAtFrame((v: string) => applied.push(v), frames);
    set('a');
    set('b');
    expect(applied).toEqual(['a', 'b']);
  });

  it('a value applied at once is not applied again by a frame asked for before', () => {
    let hidden = false;
    const runs: (() => void)[] = [];
    const frames: Frames = { request: (run) => runs.push(run), cancel: () => {}, hidden: () => hidden };
    const applied: string[] = [];
    const set = latestAtFrame((v: string) => applied.push(v), frames);
    set('a');
    hidden = true;
    set('b');
    runs.splice(0).forEach((run) => run());
    runs.splice(0).forEach((run) => run());
    expect(applied).toEqual(['b']);
  });
});
