import { describe, expect, it } from 'vitest';
import { createStore } from 'zustand/vanilla';
import type { Frames } from '@app/frames';
import { createBookViews } from './views';

/** Frames run by hand; `isHidden` as the document would say. */
function fakeFrames() {
  let queue: { run: () => void; live: boolean }[] = [];
  const f = {
    isHidden: false,
    hidden: () => f.isHidden,
    requested: 0,
    request(run: () => void) {
      f.requested += 1;
      const entry = { run, live: true };
      queue.push(entry);
      return entry;
    },
    cancel(handle: unknown) {
      (handle as { live: boolean }).live = false;
    },
    run() {
      const due = queue;
      queue = [];
      for (const e of due) if (e.live) e.run();
    },
  };
  return f satisfies Frames;
}

function setup(frames: ReturnType<typeof fakeFrames> | null) {
  const store = createStore<{ n: number }>()(() => ({ n: 0 }));
  const views = createBookViews(store, frames);
  const heard: [number, number][] = [];
  const stop = views.api.subscribe((s, prev) => heard.push([s.n, prev.n]));
  const streamed = (n: number) => views.streamed(() => store.setState({ n }));
  const direct = (n: number) => store.setState({ n });
  return { store, views, heard, stop, streamed, direct };
}

describe('book views', () => {
  it("hear the stream once per frame, with the frame's last state, while the store reads current at once", () => {
    const frames = fakeFrames();
    const t = setup(frames);
    t.streamed(1);
    t.streamed(2);
    t.streamed(3);
    expect(t.views.api.getState().n).toBe(3);
    expect(t.heard).toEqual([]);
    expect(frames.requested).toBe(1);
    frames.run();
    expect(t.heard).toEqual([[3, 0]]);
    t.streamed(4);
    frames.run();
    expect(t.heard).toEqual([
      [3, 0],
      [4, 3],
    ]);
  });

  it.each([
    ['a direct set, which takes the waiting stream with it', false, true],
    ['the stream while the document is hidden (no frames run)', true, false],
  ])('hear at once: %s', (_, hidden, thenDirect) => {
    const frames = fakeFrames();
    const t = setup(frames);
    t.streamed(1);
    frames.isHidden = hidden;
    if (thenDirect) t.direct(2);
    else t.streamed(2);
    expect(t.heard).toEqual([[2, 0]]);
    // The frame asked for before is void: nothing is told twice.
    frames.run();
    expect(t.heard).toEqual([[2, 0]]);
  });

  it('without frames hear every change at once', () => {
    const t = setup(null);
    t.streamed(1);
    t.direct(2);
    expect(t.heard).toEqual([
      [1, 0],
      [2, 1],
    ]);
  });

  it('a write that throws ends the stream: the next direct set is told at once', () => {
    const frames = fakeFrames();
    const t = setup(frames);
    expect(() =>
      t.views.streamed(() => {
        throw new Error('bad batch');
      }),
    ).toThrow('bad batch');
    t.direct(5);
    expect(t.heard).toEqual([[5, 0]]);
  });

  it('no one listening asks for no frame; a view that leaves hears nothing more', () => {
    const frames = fakeFrames();
    const t = setup(frames);
    t.stop();
    t.streamed(1);
    expect(frames.requested).toBe(0);
    const heard: number[] = [];
    t.views.api.subscribe((s) => heard.push(s.n));
    t.streamed(2);
    frames.run();
    expect(heard).toEqual([2]);
    expect(t.heard).toEqual([]);
  });
});
