import { describe, expect, it } from 'vitest';
import type { CatalogueEvent } from '../catalogue';
import { buildTree, compareNames, NO_FAVORITES, type TreeInput } from './buildTree';
import { getLeague, getSportType } from './sports';

let n = 0;
const game = (title: string, code: string | null, extra: Partial<CatalogueEvent> = {}): CatalogueEvent => ({
  id: ++n,
  slug: `g-${n}`,
  title,
  ...(code ? { sport: { sport: code }, series: [{ title: code.toUpperCase() + ' League' }] } : {}),
  ...extra,
});

const input = (events: CatalogueEvent[], over: Partial<TreeInput> = {}): TreeInput => ({
  events,
  sort: 'alfabetica',
  onlyFavorites: false,
  sportsMode: false,
  locale: 'pt-BR',
  otherLeagueName: 'Outros mercados',
  sportLabel: (id) => id,
  getLeague,
  getSportType,
  ...over,
});

const events = [
  game('Zeta x Alfa', 'epl', { startDate: '2026-03-01T10:00:00Z' }),
  game('Alfa x Beta', 'epl', { startDate: '2026-03-01T12:00:00Z' }),
  game('Beta x Gama', 'epl'),
  game('Lakers x Celtics', 'nba', { startDate: '2026-03-01T09:00:00Z' }),
  game('Will it rain?', null),
];

it('names compare by the locale, numbers as numbers, empty names last', () => {
  expect(['b', '', 'Á', 'a10', 'a9'].sort((a, b) => compareNames(a, b, 'pt-BR'))).toEqual(['Á', 'a9', 'a10', 'b', '']);
});

describe('order', () => {
  it('"alfabetica": games by title, leagues by name; "__other__" games at the top level outside sports', () => {
    const t = buildTree(input(events));
    expect(t.leagues.map((l) => l.name)).toEqual(['EPL League', 'NBA League']);
    expect(t.leagues[0].games.map((g) => g.group.main.title)).toEqual(['Alfa x Beta', 'Beta x Gama', 'Zeta x Alfa']);
    expect(t.looseGames.map((g) => g.group.main.title)).toEqual(['Will it rain?']);
    expect(t.total).toBe(5);
  });

  it('"padrao": games by start (absent first), leagues by number of games', () => {
    const t = buildTree(input(events, { sort: 'padrao' }));
    expect(t.leagues.map((l) => l.code)).toEqual(['epl', 'nba']);
    expect(t.leagues[0].games.map((g) => g.group.main.title)).toEqual(['Beta x Gama', 'Zeta x Alfa', 'Alfa x Beta']);
  });

  it('a starred game is first in its league, and its league first among leagues', () => {
    const starred = events[3].slug!;
    const t = buildTree(input(events, { favorites: { ...NO_FAVORITES, gameStarred: (k) => k === starred } }));
    expect(t.leagues.map((l) => l.code)).toEqual(['nba', 'epl']);
    expect(t.leagues[0].favorite).toBe(true);
    const zeta = events[0].slug!;
    const u = buildTree(input(events, { favorites: { ...NO_FAVORITES, gameStarred: (k) => k === zeta } }));
    expect(u.leagues[0].games[0].key).toBe(zeta);
  });

  it('only favourites: favourite games, every game of a starred league; empty leagues go', () => {
    const t = buildTree(
      input(events, {
        onlyFavorites: true,
        favorites: { ...NO_FAVORITES, gameStarred: (k) => k === events[1].slug, leagueStarred: (c) => c === 'nba' },
      }),
    );
    expect(t.leagues.map((l) => [l.code, l.games.length])).toEqual([
      ['epl', 1],
      ['nba', 1],
    ]);
    expect(t.looseGames).toEqual([]);
    expect(buildTree(input(events, { onlyFavorites: true })).total).toBe(0);
  });
});

describe('"padrao" reads each start as a date', () => {
  const titles = (list: CatalogueEvent[]) =>
    buildTree(input(list, { sort: 'padrao' })).leagues[0].games.map((g) => g.group.main.title);

  it('unreadable and absent starts come first in their order, then the dates, however written', () => {
    const list = [
      game('noon', 'epl', { startDate: '2026-03-01T12:00:00Z' }),
      game('garbage', 'epl', { startDate: 'soon' }),
      game('nine, other writing', 'epl', { startDate: '2026-03-01T09:00:00.000+00:00' }),
      game('absent', 'epl'),
      game('empty', 'epl', { startDate: '' }),
      game('ten, local', 'epl', { startDate: '2026-03-01T07:00:00-03:00' }),
    ];
    expect(titles(list)).toEqual(['garbage', 'absent', 'empty', 'nine, other writing', 'ten, local', 'noon']);
  });

  it('past the memo of start texts, as before it', () => {
    const hours = Array.from({ length: 6000 }, (_, i) => (i * 7919) % 6000);
    const list = hours.map((h) =>
      game(`h${h}`, 'epl', { startDate: new Date(Date.UTC(2026, 0, 1) + h * 3_600_000).toISOString() }),
    );
    expect(titles(list)).toEqual(hours.toSorted((a, b) => a - b).map((h) => `h${h}`));
  });
});

it('in "sports" the leagues stand under their sport, which counts their games', () => {
  const t = buildTree(input(events, { sportsMode: true }));
  expect(t.sports!.map((s) => [s.key, s.leagues.length, s.games])).toEqual([
    ['sport:basketball', 1, 1],
    ['sport:other', 1, 1],
    ['sport:soccer', 1, 3],
  ]);
  expect(t.looseGames).toEqual([]);
});
