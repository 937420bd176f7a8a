/** The markets tree's model: shown events grouped as sport › league › game, with favourites first and one sort order. */
import type { SortId } from '@app/texts/marketIds';
import { groupEventsByGame, type CatalogueEvent, type GameGroup } from '../catalogue';
import { memoByText } from '../textMemo';
import { nameKeyerFor, type NameKeyer } from './nameKeys';
import type { League, SportType } from './sports';

export type SortMode = SortId;

export const OTHER_LEAGUE = '__other__';

export interface GameNode {
  key: string;
  group: GameGroup;
  favorite: boolean;
}

export interface LeagueNode {
  key: string;
  code: string;
  name: string;
  image: string;
  sample: CatalogueEvent;
  games: GameNode[];
  favorite: boolean;
}

export interface SportNode {
  key: string;
  id: SportType | 'other';
  label: string;
  leagues: LeagueNode[];
  games: number;
  favorite: boolean;
}

export interface TreeModel {
  /** Only in the category "sports". */
  sports: SportNode[] | null;
  leagues: LeagueNode[];
  /** Games without a league outside "sports", shown without a league node. */
  looseGames: GameNode[];
  total: number;
}

/** The favourites the tree reads; every answer is false until the trader can star anything. */
export interface TreeFavorites {
  gameStarred: (gameKey: string) => boolean;
  leagueStarred: (code: string) => boolean;
  hasFavoriteMarket: (game: GameGroup) => boolean;
}

export const NO_FAVORITES: TreeFavorites = {
  gameStarred: () => false,
  leagueStarred: () => false,
  hasFavoriteMarket: () => false,
};

export interface TreeInput {
  events: readonly CatalogueEvent[];
  sort: SortMode;
  onlyFavorites: boolean;
  sportsMode: boolean;
  locale: string;
  otherLeagueName: string;
  sportLabel: (id: SportType | 'other') => string;
  getLeague: (e: CatalogueEvent) => League | null;
  getSportType: (e: CatalogueEvent) => SportType | 'other';
  favorites?: TreeFavorites;
}

const collators = new Map<string, Intl.Collator>();
function collatorFor(locale: string): Intl.Collator {
  let c = collators.get(locale);
  if (!c) {
    c = new Intl.Collator(locale, { sensitivity: 'base', numeric: true });
    collators.set(locale, c);
  }
  return c;
}

const compareWith = (collator: Intl.Collator, a: string, b: string) =>
  !a || !b ? Number(!a) - Number(!b) : collator.compare(a, b);

/** Names in the locale's order, empty ones last. */
export function compareNames(a: string, b: string, locale: string): number {
  return compareWith(collatorFor(locale), a, b);
}

// Games start on the hour, so the texts repeat: each is parsed once.
const startTextTime = memoByText(4096, (text) => {
  const t = Date.parse(text);
  return Number.isFinite(t) ? t : -Infinity;
});

const startOf = (g: GameNode) => startTextTime(g.group.main.startDate ?? '');

const favouritesFirst = <T extends { favorite: boolean }>(list: T[], cmp: (a: T, b: T) => number) =>
  list.sort((a, b) => Number(b.favorite) - Number(a.favorite) || cmp(a, b));

/**
 * Sorts `games` in place: favourites first, then by `cmp`, which compares two
 * games by their places in the list as it was given; equal games keep their order.
 */
function sortByPlace(games: GameNode[], cmp: (a: number, b: number) => number): GameNode[] {
  const order: number[] = [];
  const favorite = new Uint8Array(games.length);
  for (let i = 0; i < games.length; i++) {
    order.push(i);
    favorite[i] = games[i].favorite ? 1 : 0;
  }
  order.sort((a, b) => favorite[b] - favorite[a] || cmp(a, b) || a - b);
  const was = games.slice();
  for (let i = 0; i < order.length; i++) games[i] = was[order[i]];
  return games;
}

/** Favourites first, then the earlier start; each game's start read once rather than on every comparison. */
function byStart(games: GameNode[]): GameNode[] {
  const start = new Float64Array(games.length);
  for (let i = 0; i < games.length; i++) start[i] = startOf(games[i]);
  // Two games without a start give NaN, which the sort takes as equal.
  return sortByPlace(games, (a, b) => start[a] - start[b]);
}

function compareKeyed(collator: Intl.Collator, a: string, ka: string | null, b: string, kb: string | null): number {
  if (!a || !b) return Number(!a) - Number(!b);
  if (ka !== null && kb !== null) return ka < kb ? -1 : ka > kb ? 1 : 0;
  return collator.compare(a, b);
}

/** Favourites first, then by title and key in the locale's order; each title's sort key made once. */
function byName(games: GameNode[], collator: Intl.Collator, keyer: NameKeyer | null): GameNode[] {
  const keyOf = keyer ?? (() => null);
  const titles: string[] = [];
  const titleKeys: (string | null)[] = [];
  // The game keys' sort keys, made on the first tie of titles.
  const keyKeys: (string | null | undefined)[] = [];
  for (const game of games) {
    const title = game.group.main.title ?? '';
    titles.push(title);
    titleKeys.push(title ? keyOf(title) : null);
    keyKeys.push(undefined);
  }
  const keyKeyOf = (i: number) => {
    let k = keyKeys[i];
    if (k === undefined) k = keyKeys[i] = games[i].key ? keyOf(games[i].key) : null;
    return k;
  };
  return sortByPlace(
    games,
    (a, b) =>
      compareKeyed(collator, titles[a], titleKeys[a], titles[b], titleKeys[b]) ||
      compareKeyed(collator, games[a].key, keyKeyOf(a), games[b].key, keyKeyOf(b)),
  );
}

export function buildTree(input: TreeInput): TreeModel {
  const fav = input.favorites ?? NO_FAVORITES;
  // Looked up once: a sort compares thousands of times.
  const collator = collatorFor(input.locale);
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

  const keyer = input.sort === 'alfabetica' ? nameKeyerFor(collator) : null;
  let list = [...leagues.values()];
  for (const l of list) {
    const starred = l.code !== OTHER_LEAGUE && fav.leagueStarred(l.code);
    if (input.onlyFavorites && !starred) l.games = l.games.filter((g) => g.favorite);
    l.favorite = starred || l.games.some((g) => g.favorite);
    if (input.sort === 'alfabetica') byName(l.games, collator, keyer);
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
