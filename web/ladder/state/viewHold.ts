/**
 * The window's store as the page's views subscribe to it. The state is the
 * store's own at every moment; only the views' redraws can be held for a
 * moment, so that a click's order is built and handed to the network before
 * the page lays out and paints what the click changed (its ghost row, its
 * in-flight buy). A hold ends when its owner releases it, and at the latest
 * after `maxMs`, so a slow preparation never freezes the page.
 */
import type { StoreApi } from 'zustand/vanilla';
import { storeViews, type ViewApi } from '@app/storeViews';
import type { LadderClock } from './timers';

/** At most one frame at 60 Hz: the trader sees the click's rows in the frame they would have seen them. */
export const VIEW_HOLD_MAX_MS = 16;

export interface HeldViews<T> {
  /** The store for the views: the same state, redraws deferred while held. */
  readonly view: ViewApi<T>;
  /** Holds the views' redraws; the returned function releases this hold (once). */
  hold(): () => void;
}

export function holdableViews<T>(store: StoreApi<T>, clock: LadderClock, maxMs = VIEW_HOLD_MAX_MS): HeldViews<T> {
  const views = storeViews(store);
  let holds = 0;
  store.subscribe(() => {
    if (holds === 0) views.tell();
  });

  function hold(): () => void {
    holds += 1;
    let released = false;
    const release = () => {
      if (released) return;
      released = true;
      clock.clear(bound);
      holds -= 1;
      if (holds === 0) views.tell();
    };
    const bound = clock.set(release, maxMs);
    return release;
  }

  return { view: views.api, hold };
}
