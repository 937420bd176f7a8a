/** The book store's clock: the time, one-shot and repeating timers. Tests hand in their own. */
export type TimerHandle = unknown;

export interface BookClock {
  now(): number;
  set(run: () => void, ms: number): TimerHandle;
  clear(handle: TimerHandle): void;
  every(run: () => void, ms: number): TimerHandle;
  stop(handle: TimerHandle): void;
}

export const systemBookClock: BookClock = {
  now: () => Date.now(),
  set: (run, ms) => setTimeout(run, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  every: (run, ms) => setInterval(run, ms),
  stop: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
};
