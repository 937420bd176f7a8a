/**
 * A page of the route table in a chunk of its own. Once its chunk is in, the
 * page draws in the same render; before that it suspends, as `lazy` would.
 *
 * A page that suspends on a window's first render is shown no sooner than
 * 300 ms after the empty fallback React committed for it (React paces the
 * reveal of suspended content that way). A window opened on its page, as a
 * ladder is, would keep its book off the screen for that long, so the window
 * loads its own page with `preload` before its first render.
 */
import { createElement, lazy, type ComponentType, type ReactElement } from 'react';

export interface RoutePage {
  (): ReactElement;
  /** Loads the page's chunk, once; settles when the page draws without suspending. */
  preload(): Promise<unknown>;
}

export function routePage(load: () => Promise<ComponentType>): RoutePage {
  let page: ComponentType | null = null;
  let loading: Promise<ComponentType> | null = null;
  const preload = () => (loading ??= load().then((p) => (page = p)));
  // Drawn only until the chunk is in; the page itself takes its place from then on.
  const Loading = lazy(() => preload().then((p) => ({ default: p })));
  const Page = () => createElement(page ?? Loading);
  return Object.assign(Page, { preload });
}
