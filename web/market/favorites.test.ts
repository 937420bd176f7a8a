import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  FAVORITE_LIFETIME_MS,
  MARKET_FAVORITES_KEY,
  favoriteMarketKey,
  gamesWithFavoriteMarkets,
  normalizeMarketFavorites,
  readMarketFavorites,
  setFavoritesClock,
  useMarketFavorites,
  type MarketFavorites,
} from './favorites';

const NOW = 1_800_000_000_000;
const MIN = 60_000;
let now = NOW;
beforeEach(() => {
  localStorage.clear();
  now = NOW;
  setFavoritesClock(() => now);
});
afterEach(() => setFavoritesClock(() => Date.now()));

const favs = (fields: Partial<MarketFavorites>): MarketFavorites => ({
  leagues: [],
  games: {},
  markets: {},
  types: [],
  escopo: 'jogo',
  ...fields,
});
const store = (value: unknown) => localStorage.setItem(MARKET_FAVORITES_KEY, JSON.stringify(value));

describe('favourites normalisation', () => {
  it.each([
    [{ leagues: [' epl ', 'epl', '', 3, 'nba'] }, favs({ leagues: ['epl', 'nba'] })],
    [{ types: ['moneyline', ' ', 'moneyline'] }, favs({ types: ['moneyline'] })],
    [{ games: { g1: NOW - MIN, '': NOW, g2: 'x', g3: Infinity } }, favs({ games: { g1: NOW - MIN } })],
    [
      { markets: { 'g::m': NOW - FAVORITE_LIFETIME_MS, 'g::n': NOW - FAVORITE_LIFETIME_MS - 1 } },
      favs({ markets: { 'g::m': NOW - FAVORITE_LIFETIME_MS } }),
    ],
    [{ escopo: 'tipo' }, favs({ escopo: 'tipo' })],
    [{ escopo: 'TIPO' }, favs({})],
    [[1, 2], favs({})],
  ])('%o', (stored, expected) => {
    expect(normalizeMarketFavorites(stored, NOW)).toEqual(expected);
  });

  it('drops a game starred three days and a minute ago at read, and keeps a year-old league', () => {
    store({ games: { g: NOW - 3 * 86_400_000 - MIN, h: NOW - MIN }, leagues: ['epl'], types: ['spread'] });
    const read = readMarketFavorites();
    expect(read.games).toEqual({ h: NOW - MIN });
    now = NOW + 365 * 86_400_000;
    expect(readMarketFavorites()).toEqual(favs({ leagues: ['epl'], types: ['spread'] }));
  });
});

describe('favourite keys', () => {
  it('joins game and market with "::" and finds the games of starred markets', () => {
    expect(favoriteMarketKey('g1', 'm1')).toBe('g1::m1');
    const markets = { 'g1::m1': NOW, 'g1::m2': NOW, 'g2::a::b': NOW, '::m': NOW, plain: NOW };
    expect([...gamesWithFavoriteMarkets(favs({ markets }))].sort()).toEqual(['g1', 'g2']);
  });
});

describe('useMarketFavorites', () => {
  it('toggles each kind, with a type appended last and a market toggled twice gone', () => {
    store({ types: ['a'] });
    const { result } = renderHook(() => useMarketFavorites());
    act(() => result.current.toggleFavorite('type', 'b'));
    act(() => result.current.toggleFavorite('league', 'epl'));
    act(() => result.current.toggleFavorite('game', 'g1'));
    act(() => result.current.toggleFavorite('market', 'g1::m'));
    act(() => result.current.toggleFavorite('market', ''));
    expect(result.current.favorites).toEqual(
      favs({ types: ['a', 'b'], leagues: ['epl'], games: { g1: NOW }, markets: { 'g1::m': NOW } }),
    );
    expect([
      result.current.isFavorite('market', 'g1::m'),
      result.current.isFavorite('game', ''),
      result.current.hasAny,
      result.current.hasTypes,
    ]).toEqual([true, false, true, true]);
    act(() => result.current.toggleFavorite('market', 'g1::m'));
    act(() => result.current.toggleFavorite('type', 'a'));
    expect(result.current.favorites.markets).toEqual({});
    expect(result.current.favorites.types).toEqual(['b']);
  });

  it('toggles against the stored value, keeping a star another window added meanwhile', () => {
    const { result } = renderHook(() => useMarketFavorites());
    const stale = result.current;
    // Another window writes; no storage event has reached this view yet.
    store({ leagues: ['nba'] });
    act(() => stale.toggleFavorite('league', 'epl'));
    expect(result.current.favorites.leagues).toEqual(['nba', 'epl']);
  });

  it('stores the scope and reports hasAny without stars', () => {
    const { result } = renderHook(() => useMarketFavorites());
    expect([result.current.escopo, result.current.hasAny, result.current.hasTypes]).toEqual(['jogo', false, false]);
    act(() => result.current.setEscopo('tipo'));
    expect(result.current.escopo).toBe('tipo');
    expect(JSON.parse(localStorage.getItem(MARKET_FAVORITES_KEY)!).escopo).toBe('tipo');
  });
});
