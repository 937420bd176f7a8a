/**
 * What the window's views are told of the book. The state is the store's own
 * and always current; only the moment a view hears of a change differs: the
 * socket's stream reaches the views once per animation frame. At 200 level
 * changes a second a message comes every few milliseconds, and a React commit
 * for each one is work no screen shows, since a frame paints only the state
 * it finds. A change the frame has not drawn yet is drawn by that frame's
 * update, before style, layout and paint, so no painted frame holds a book
 * the stream has moved past.
 *
 * Every other change (connect, status, snapshot, a direct setState) is told
 * at once, with whatever the stream laid before it. So is the stream itself
 * while the document is hidden, when no frames run, and where there are no
 * frames at all.
 */
import type { StoreApi } from 'zustand';
import { storeViews, type ViewApi } from '@app/storeViews';
import type { Frames } from '@app/frames';

export type { ViewApi };

export interface BookViews<T> {
  /** The store for views: its own reads, and a subscription told as above. */
  api: ViewApi<T>;
  /** Runs a write of the socket's stream; the views hear of it at the next frame. */
  streamed(write: () => void): void;
}

export function createBookViews<T>(store: StoreApi<T>, frames: Frames | null): BookViews<T> {
  const views = storeViews(store);
  let streaming = false;
  let pending = false;
  let handle: unknown = null;

  function tell() {
    if (pending) {
      pending = false;
      frames?.cancel(handle);
      handle = null;
    }
    views.tell();
  }

  store.subscribe(() => {
    if (!views.listened() || !streaming || !frames || frames.hidden()) {
      tell();
      return;
    }
    if (pending) return;
    pending = true;
    handle = frames.request(() => {
      pending = false;
      handle = null;
      tell();
    });
  });

  return {
    api: views.api,
    streamed(write) {
      streaming = true;
      try {
        write();
      } finally {
        streaming = false;
      }
    },
  };
}
