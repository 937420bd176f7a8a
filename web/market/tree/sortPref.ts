/** The markets list's order, kept per window in the preferences. */
import { createPrefStore } from '@app/prefs';
import type { SortMode } from './buildTree';

export const MARKETS_SORT_KEY = 'velatrix_markets_sort';

export const marketsSortStore = createPrefStore<{ mode: SortMode }>(MARKETS_SORT_KEY, { mode: 'alfabetica' }, (stored) => {
  const mode = stored && typeof stored === 'object' ? (stored as { mode?: unknown }).mode : undefined;
  return { mode: mode === 'padrao' ? 'padrao' : 'alfabetica' };
});

export function useMarketsSort(): { sort: SortMode; setMode: (mode: SortMode) => void } {
  const { value, update } = marketsSortStore.use();
  return { sort: value.mode, setMode: (mode) => update({ mode }) };
}
