/**
 * A store as a page's views subscribe to it. The state is the store's own at
 * every moment; only when the views hear of a change is their owner's to say,
 * so work no screen shows (a redraw per streamed message, a redraw before a
 * click's order is out) can wait for the moment that matters.
 */
import type { StoreApi } from 'zustand';

/** A store as zustand's `useStore` reads it. */
export type ViewApi<T> = Pick<StoreApi<T>, 'getState' | 'getInitialState' | 'subscribe'>;

export interface StoreViews<T> {
  /** The store for views: its own reads, and a subscription told by `tell`. */
  readonly api: ViewApi<T>;
  /** Tells the views of the state as it is now, if it differs from what they were last told of. */
  tell(): void;
  /** Whether any view listens. */
  listened(): boolean;
}

export function storeViews<T>(store: Pick<StoreApi<T>, 'getState' | 'getInitialState'>): StoreViews<T> {
  const listeners = new Set<(state: T, prev: T) => void>();
  /** The state the views were last told of. */
  let told = store.getState();
  return {
    api: {
      getState: store.getState,
      getInitialState: store.getInitialState,
      subscribe(listener) {
        listeners.add(listener);
        return () => void listeners.delete(listener);
      },
    },
    tell() {
      const prev = told;
      told = store.getState();
      if (told === prev) return;
      for (const l of [...listeners]) l(told, prev);
    },
    listened: () => listeners.size > 0,
  };
}
