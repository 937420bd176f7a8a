import { describe, expect, it } from 'vitest';
import { groupEventsByGame, type CatalogueEvent } from '../catalogue';
import {
  buildTree,
  NO_FAVORITES,
  OTHER_LEAGUE,
  type GameNode,
  type LeagueNode,
  type SportNode,
  type TreeInput,
  type TreeModel,
} from './buildTree';
import { nameKeyerFor } from './nameKeys';
import { getLeague, getSportType } from './sports';

// The tree as it was built before its sorts used sort keys: every tree built
// now must be the same as this one's.
const compareWith = (collator: Intl.Collator, a: string, b: string) =>
  !a || !b ? Number(!a) - Number(!b) : collator.compare(a, b);

const startOf = (g: GameNode) => {
  const t = Date.parse(g.group.main.startDate ?? '');
  return Number.isFinite(t) ? t : -Infinity;
};

const favouritesFirst = <T extends { favorite: boolean }>(list: T[], cmp: (a: T, b: T) => number) =>
  list.sort((a, b) => Number(b.favorite) - Number(a.favorite) || cmp(a, b));

/** Favourites first, then the earlier start; each game's start read once rather than on every comparison. */
function byStart(games: GameNode[]): GameNode[] {
  const keyed = games.map((game) => ({ game, favorite: game.favorite, start: startOf(game) }));
  favouritesFirst(keyed, (a, b) => a.start - b.start);
  for (let i = 0; i < keyed.length; i++) games[i] = keyed[i].game;
  return games;
}

function referenceBuildTree(input: TreeInput): TreeModel {
  const fav = input.favorites ?? NO_FAVORITES;
  // Looked up once: a sort compares thousands of times.
  const collator = new Intl.Collator(input.locale, { sensitivity: 'base', numeric: true });
  const leagues = new Map<string, LeagueNode>();
  for (const group of groupEventsByGame(input.events)) {
    const league = input.getLeague(group.main);
    const code = league?.code ?? OTHER_LEAGUE;
    let node = leagues.get(code);
    if (!node) {
      node = {
        key: `league:${code}`,
        code,
        name: league?.name ?? input.otherLeagueName,
        image: league?.image ?? '',
        sample: group.main,
        games: [],
        favorite: false,
      };
      leagues.set(code, node);
    }
    const favorite = fav.gameStarred(group.key) || fav.hasFavoriteMarket(group);
    node.games.push({ key: group.key, group, favorite });
  }

  const byName = (a: GameNode, b: GameNode) =>
    compareWith(collator, a.group.main.title ?? '', b.group.main.title ?? '') || compareWith(collator, a.key, b.key);
  let list = [...leagues.values()];
  for (const l of list) {
    const starred = l.code !== OTHER_LEAGUE && fav.leagueStarred(l.code);
    if (input.onlyFavorites && !starred) l.games = l.games.filter((g) => g.favorite);
    l.favorite = starred || l.games.some((g) => g.favorite);
    if (input.sort === 'alfabetica') favouritesFirst(l.games, byName);
    else byStart(l.games);
  }
  list = list.filter((l) => l.games.length > 0);
  const leagueCmp =
    input.sort === 'alfabetica'
      ? (a: LeagueNode, b: LeagueNode) => compareWith(collator, a.name, b.name)
      : (a: LeagueNode, b: LeagueNode) => b.games.length - a.games.length;
  favouritesFirst(list, leagueCmp);
  const total = list.reduce((n, l) => n + l.games.length, 0);

  if (input.sportsMode) {
    const sports = new Map<string, SportNode>();
    for (const l of list) {
      const id = input.getSportType(l.sample);
      let s = sports.get(id);
      if (!s) {
        s = { key: `sport:${id}`, id, label: input.sportLabel(id), leagues: [], games: 0, favorite: false };
        sports.set(id, s);
      }
      s.leagues.push(l);
      s.games += l.games.length;
      s.favorite ||= l.favorite;
    }
    const sportCmp =
      input.sort === 'alfabetica'
        ? (a: SportNode, b: SportNode) => compareWith(collator, a.label, b.label)
        : (a: SportNode, b: SportNode) => b.games - a.games;
    return { sports: favouritesFirst([...sports.values()], sportCmp), leagues: list, looseGames: [], total };
  }
  const other = list.find((l) => l.code === OTHER_LEAGUE);
  return { sports: null, leagues: list.filter((l) => l !== other), looseGames: other?.games ?? [], total };
}

function rng(seed: number) {
  let s = seed >>> 0;
  return () => (s = (s * 1664525 + 1013904223) >>> 0) / 2 ** 32;
}

// Names that put the keys to the test: case, marks, numbers with leading zeros,
// accents and other scripts the collator alone places, equal and empty names.
const PARTS = [
  'Lions',
  'lions',
  'LIONS',
  'Éagles',
  'eagles',
  'Ü-Boot',
  '東京',
  'São Paulo',
  'x',
  'vs',
  'vs.',
  '-',
  ' ',
  '(1)',
  '2',
  '02',
  '10',
  '007',
  "O'Brien",
  'a&b',
  'Q?',
  '#1',
  '$5',
  '½',
];
const CODES = ['epl', 'nba', 'atp', 'mlb', 'ufc', 'lol', 'tt', 'cric', 'nhl', 'zz'];

function catalogue(seed: number, n: number): CatalogueEvent[] {
  const r = rng(seed);
  const pick = <T>(xs: readonly T[]) => xs[Math.floor(r() * xs.length)];
  return Array.from({ length: n }, (_, i) => {
    const words = Array.from({ length: Math.floor(r() * 4) }, () => pick(PARTS));
    const code = r() < 0.8 ? pick(CODES) : null;
    // Some slugs prefix others, so that games hold several events.
    const slug = r() < 0.2 && i > 0 ? `g-${Math.floor(r() * i)}-more` : `g-${i}`;
    return {
      id: i,
      slug: r() < 0.05 ? '' : slug,
      title: words.join(pick(['', ' ', '-'])),
      ...(r() < 0.8 ? { startDate: new Date(Date.UTC(2026, 2, 7) + Math.floor(r() * 6) * 3_600_000).toISOString() } : {}),
      ...(code ? { sport: { sport: code }, series: [{ title: `${pick(PARTS)} ${code} 2025/26` }] } : {}),
    };
  });
}

/** The tree as plain data, with events by their place in the input. */
function shape(t: TreeModel, events: readonly CatalogueEvent[]) {
  const at = new Map(events.map((e, i) => [e, i]));
  const game = (g: GameNode) => [g.key, g.favorite, g.group.events.map((e) => at.get(e))];
  const league = (l: LeagueNode) => [l.key, l.code, l.name, l.image, at.get(l.sample), l.favorite, l.games.map(game)];
  const sport = (s: SportNode) => [s.key, s.id, s.label, s.games, s.favorite, s.leagues.map(league)];
  return { sports: t.sports?.map(sport) ?? null, leagues: t.leagues.map(league), loose: t.looseGames.map(game), total: t.total };
}

describe('the tree is the same as before its sorts used sort keys', () => {
  const cases = [1, 2, 3].flatMap((seed) =>
    (['alfabetica', 'padrao'] as const).flatMap((sort) =>
      ['pt-BR', 'en-US'].map((locale) => ({ seed, sort, locale, sportsMode: seed !== 2, onlyFavorites: seed === 3 })),
    ),
  );
  it.each(cases)('%o', ({ seed, sort, locale, sportsMode, onlyFavorites }) => {
    const events = catalogue(seed, 1500);
    const starred = new Set(events.filter((_, i) => i % 13 === 0).map((e) => e.slug!));
    const input: TreeInput = {
      events,
      sort,
      onlyFavorites,
      sportsMode,
      locale,
      otherLeagueName: 'Outros',
      sportLabel: (id) => id,
      getLeague,
      getSportType,
      favorites: { ...NO_FAVORITES, gameStarred: (k) => starred.has(k), leagueStarred: (c) => c === 'atp' },
    };
    expect(shape(buildTree(input), events)).toEqual(shape(referenceBuildTree(input), events));
  });
});

it('sort keys order every pair of generated names as the collator does, and have no key for what they cannot place', () => {
  const r = rng(11);
  const names = Array.from({ length: 400 }, () =>
    Array.from({ length: 1 + Math.floor(r() * 4) }, () => PARTS[Math.floor(r() * PARTS.length)]).join(r() < 0.5 ? ' ' : ''),
  );
  for (const locale of ['pt-BR', 'en-US']) {
    const collator = new Intl.Collator(locale, { sensitivity: 'base', numeric: true });
    const keyer = nameKeyerFor(collator)!;
    expect(keyer).not.toBeNull();
    const keyed = names.filter((s) => keyer(s) !== null);
    expect(keyed.length).toBeGreaterThan(100);
    const wrong: string[] = [];
    for (const a of keyed)
      for (const b of keyed) {
        const [ka, kb] = [keyer(a)!, keyer(b)!];
        if ((ka < kb ? -1 : ka > kb ? 1 : 0) !== Math.sign(collator.compare(a, b))) wrong.push(`${a} | ${b}`);
      }
    expect(wrong).toEqual([]);
    expect(keyer('Éagles')).toBeNull();
    expect(keyer('a\tb')).toBeNull();
  }
  // Languages with letter pairs of their own (Danish "aa") are left to the collator.
  expect(nameKeyerFor(new Intl.Collator('da', { sensitivity: 'base', numeric: true }))).toBeNull();
});
