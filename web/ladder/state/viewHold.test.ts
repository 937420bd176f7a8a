import { createStore } from 'zustand/vanilla';
import { holdableViews, VIEW_HOLD_MAX_MS } from './viewHold';
import { systemClock } from './timers';

function setup() {
  const store = createStore<{ n: number }>()(() => ({ n: 0 }));
  const held = holdableViews(store, systemClock);
  const told: Array<[number, number]> = [];
  held.view.subscribe((s, prev) => told.push([s.n, prev.n]));
  return { store, held, told };
}

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the views of a store whose redraws a click can hold', () => {
  it('tells the views of each change at once while nothing holds them', () => {
    const { store, told } = setup();
    store.setState({ n: 1 });
    store.setState({ n: 2 });
    expect(told).toEqual([
      [1, 0],
      [2, 1],
    ]);
  });

  it('keeps the state current while held and tells the views once, of the latest state, on release', () => {
    const { store, held, told } = setup();
    const release = held.hold();
    store.setState({ n: 1 });
    store.setState({ n: 2 });
    expect(held.view.getState().n).toBe(2);
    expect(told).toEqual([]);
    release();
    release();
    expect(told).toEqual([[2, 0]]);
  });

  it.each([
    ['both holds released', true],
    ['the first hold left to its bound', false],
  ])('waits for every hold: %s', (_name, releaseFirst) => {
    const { store, held, told } = setup();
    const first = held.hold();
    vi.advanceTimersByTime(VIEW_HOLD_MAX_MS / 2);
    const second = held.hold();
    store.setState({ n: 1 });
    if (releaseFirst) first();
    else vi.advanceTimersByTime(VIEW_HOLD_MAX_MS / 2);
    expect(told).toEqual([]);
    second();
    expect(told).toEqual([[1, 0]]);
  });

  it('lets the views redraw after the bound when a hold is never released', () => {
    const { store, held, told } = setup();
    held.hold();
    store.setState({ n: 1 });
    vi.advanceTimersByTime(VIEW_HOLD_MAX_MS - 1);
    expect(told).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(told).toEqual([[1, 0]]);
    store.setState({ n: 2 });
    expect(told.at(-1)).toEqual([2, 1]);
  });
});
