/**
 * The window's one order-book store, made on first use with the real socket,
 * snapshot, route, log and texts. The selected stake's first value is the
 * ladder's to give (`configureBookStore({ initialSelectedSize })`): market
 * data knows nothing of the ladder's layout.
 */
import { useStore, type StoreApi, type UseBoundStore } from 'zustand';
import { logDiag } from '@app/diag';
import { dataRoute } from '@app/dataRoute';
import { currentTexts } from '@app/texts';
import { bookSnapshot } from '@market/bookSnapshot';
import { marketSocketUrl, openSocket } from '@market/marketSocket';
import { windowVolumeKeeper } from '@market/volume';
import { createBookStore, type BookState, type BookStore, type BookStoreDeps, type BookTrade } from './store';

export { topOfBook } from './bookMath';
export type { BookState, BookStatus, BookToast, BookTrade } from './store';

let overrides: Partial<BookStoreDeps> = {};
let initialSelectedSize: () => number = () => Number.NaN;
let instance: BookStore | null = null;

/** Replaces parts of the store's wiring before its first use (time-outs in tests). */
export function configureBookStore(deps: Partial<BookStoreDeps>): void {
  overrides = deps;
}

/** The ladder's composition names where the selected stake starts. */
export function setInitialSelectedSize(read: () => number): void {
  initialSelectedSize = read;
}

function store(): BookStore {
  instance ??= createBookStore({
    bookSnapshot,
    openSocket: (url, tokens) => openSocket(url, tokens),
    socketUrl: marketSocketUrl,
    dataRoute,
    logDiag,
    texts: () => currentTexts().book,
    initialSelectedSize: () => initialSelectedSize(),
    volume: windowVolumeKeeper,
    ...overrides,
  });
  return instance;
}

type BoundBookStore = UseBoundStore<StoreApi<BookState>>;

const identity = (s: BookState): unknown => s;

/**
 * The store as a hook with selectors, with zustand's getState, setState and
 * subscribe. The hook hears of the socket's stream once per animation frame
 * (views.ts); `subscribe` hears of every change as it is made.
 */
export const useBookStore = Object.assign(
  ((selector?: (s: BookState) => unknown) => useStore(store().views, selector ?? identity)) as BoundBookStore,
  {
    getState: () => store().useBookStore.getState(),
    getInitialState: () => store().useBookStore.getInitialState(),
    setState: ((...a: Parameters<BoundBookStore['setState']>) =>
      store().useBookStore.setState(...a)) as BoundBookStore['setState'],
    subscribe: (l: (s: BookState, p: BookState) => void) => store().useBookStore.subscribe(l),
  },
);

export function onBookTrade(listener: (t: BookTrade) => void): () => void {
  return store().onBookTrade(listener);
}

export function bookEventCounters(): { eventos: number; ultimoHaMs: number } {
  return store().bookEventCounters();
}
