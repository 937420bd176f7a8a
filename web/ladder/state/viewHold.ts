/**
 * The window's store as the page's views subscribe to it. The state is the
 * store's own at every moment; only the views' redraws can be held for a
 * moment, so that a click's order is built and handed to the network before
 * the page lays out and paints what the click changed (its ghost row, its
 * in-flight buy). A hold ends when its owner releases it, and at the latest
 * after `maxMs`, so a slow preparation never freezes the page.
 */
import type { StoreApi } from 'zustand/vanilla';
import type { LadderClock } from './timers';

/** At most one frame at 60 Hz: the trader sees the click's rows in the frame they would have seen them. */
export const VIEW_HOLD_MAX_MS = 16;

export interface HeldViews<T> {
  /** The store for the views: the same state, redraws deferred while held. */
  readonly view: StoreApi<T>;
  /** Holds the views' redraws; the returned function releases this hold (once). */
  hold(): () => void;
}

export function holdableViews<T>(store: StoreApi<T>, clock: LadderClock, maxMs = VIEW_HOLD_MAX_MS): HeldViews<T> {
  type Listener = (state: T, prev: T) => void;
  const listeners = new Set<Listener>();
  let holds = 0;
  // The previous state as the views last saw it, while a change waits for the hold to end.
  let waitingSince: { prev: T } | null = null;

  const tell = (state: T, prev: T) => {
    for (const l of Array.from(listeners)) l(state, prev);
  };

  store.subscribe((state, prev) => {
    if (holds > 0) {
      waitingSince ??= { prev };
      return;
    }
    tell(state, prev);
  });

  const view: StoreApi<T> = {
    getState: store.getState,
    getInitialState: store.getInitialState,
    setState: store.setState,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };

  function hold(): () => void {
    holds += 1;
    let released = false;
    const release = () => {
      if (released) return;
      released = true;
      clock.clear(bound);
      holds -= 1;
      if (holds > 0 || !waitingSince) return;
      const { prev } = waitingSince;
      waitingSince = null;
      tell(store.getState(), prev);
    };
    const bound = clock.set(release, maxMs);
    return release;
  }

  return { view, hold };
}
