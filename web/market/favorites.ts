/**
 * The trader's stars in the markets list, shared by every window. Game and
 * market stars fade after three days (dropped when read, never rewritten
 * until the next change); league and type stars stay.
 */
import { createPrefStore } from '@app/prefs';
import { isRecord } from '@app/guards';

export type FavoriteScope = 'jogo' | 'tipo';
export type FavoriteKind = 'league' | 'game' | 'market' | 'type';

export interface MarketFavorites {
  leagues: string[];
  /** Game key → time starred (ms). */
  games: Record<string, number>;
  /** `favoriteMarketKey` → time starred (ms). */
  markets: Record<string, number>;
  types: string[];
  escopo: FavoriteScope;
}

export const MARKET_FAVORITES_KEY = 'velatrix_market_favorites';
export const FAVORITE_LIFETIME_MS = 259_200_000;

export const MARKET_FAVORITES_DEFAULTS: MarketFavorites = { leagues: [], games: {}, markets: {}, types: [], escopo: 'jogo' };

function texts(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const out: string[] = [];
  for (const v of value) {
    if (typeof v !== 'string') continue;
    const t = v.trim();
    if (t !== '' && !out.includes(t)) out.push(t);
  }
  return out;
}

function stamps(value: unknown, now: number): Record<string, number> {
  const out: Record<string, number> = {};
  if (!isRecord(value)) return out;
  for (const [key, at] of Object.entries(value)) {
    if (key === '' || typeof at !== 'number' || !Number.isFinite(at)) continue;
    if (now - at > FAVORITE_LIFETIME_MS) continue;
    out[key] = at;
  }
  return out;
}

export function normalizeMarketFavorites(stored: unknown, now: number = Date.now()): MarketFavorites {
  const rec = isRecord(stored) ? stored : {};
  return {
    leagues: texts(rec.leagues),
    games: stamps(rec.games, now),
    markets: stamps(rec.markets, now),
    types: texts(rec.types),
    escopo: rec.escopo === 'tipo' ? 'tipo' : 'jogo',
  };
}

let clock: () => number = () => Date.now();

/** Tests move the clock that ages the stars. */
export function setFavoritesClock(now: () => number): void {
  clock = now;
}

export const marketFavoritesStore = createPrefStore(MARKET_FAVORITES_KEY, MARKET_FAVORITES_DEFAULTS, (stored) =>
  normalizeMarketFavorites(stored, clock()),
);

export function readMarketFavorites(): MarketFavorites {
  // Ages are checked on every read, so an unchanged stored text must still be normalised again.
  return normalizeMarketFavorites(marketFavoritesStore.read(), clock());
}

export function favoriteMarketKey(gameKey: string, marketKey: string): string {
  return `${gameKey}::${marketKey}`;
}

/** The game keys in front of every starred market's key. */
export function gamesWithFavoriteMarkets(favorites: MarketFavorites): Set<string> {
  const out = new Set<string>();
  for (const key of Object.keys(favorites.markets)) {
    const at = key.indexOf('::');
    if (at > 0) out.add(key.slice(0, at));
  }
  return out;
}

export function isFavoriteIn(favorites: MarketFavorites, kind: FavoriteKind, id: string): boolean {
  if (!id) return false;
  switch (kind) {
    case 'league':
      return favorites.leagues.includes(id);
    case 'type':
      return favorites.types.includes(id);
    case 'game':
      return Object.hasOwn(favorites.games, id);
    case 'market':
      return Object.hasOwn(favorites.markets, id);
  }
}

/** The one field that toggling `id` changes, computed from `favorites`. */
export function toggledField(favorites: MarketFavorites, kind: FavoriteKind, id: string, now: number): Partial<MarketFavorites> {
  if (kind === 'league' || kind === 'type') {
    const field = kind === 'league' ? 'leagues' : 'types';
    const list = favorites[field];
    return { [field]: list.includes(id) ? list.filter((x) => x !== id) : [...list, id] };
  }
  const field = kind === 'game' ? 'games' : 'markets';
  const map = { ...favorites[field] };
  if (Object.hasOwn(map, id)) delete map[id];
  else map[id] = now;
  return { [field]: map };
}

/** Toggles one star against the stored value, not against what a view last saw. */
export function toggleFavorite(kind: FavoriteKind, id: string): void {
  if (!id) return;
  const fresh = readMarketFavorites();
  marketFavoritesStore.save({ ...fresh, ...toggledField(fresh, kind, id, clock()) });
}

export function setFavoriteScope(escopo: FavoriteScope): void {
  marketFavoritesStore.save({ ...readMarketFavorites(), escopo: escopo === 'tipo' ? 'tipo' : 'jogo' });
}

export interface MarketFavoritesView {
  favorites: MarketFavorites;
  isFavorite(kind: FavoriteKind, id: string): boolean;
  toggleFavorite(kind: FavoriteKind, id: string): void;
  hasAny: boolean;
  hasTypes: boolean;
  escopo: FavoriteScope;
  setEscopo(scope: FavoriteScope): void;
}

export function useMarketFavorites(): MarketFavoritesView {
  const { value } = marketFavoritesStore.use();
  const favorites = normalizeMarketFavorites(value, clock());
  return {
    favorites,
    isFavorite: (kind, id) => isFavoriteIn(favorites, kind, id),
    toggleFavorite,
    hasAny: favorites.leagues.length > 0 || Object.keys(favorites.games).length > 0 || Object.keys(favorites.markets).length > 0,
    hasTypes: favorites.types.length > 0,
    escopo: favorites.escopo,
    setEscopo: setFavoriteScope,
  };
}
