/** Leagues, sport types and sport emoji of catalogue events, for the markets tree. */
import { SPORT_IDS, type SportId } from '@app/texts/marketIds';
import type { CatalogueEvent } from '../catalogue';

export type SportType = Exclude<SportId, 'all-sports' | 'other'>;

export interface League {
  code: string;
  name: string;
  image: string;
}

const TRAILING_SEASON = /[\s-]*(?:19|20)\d{2}(?:[/-]\d{2,4})?\s*$/;

// Many games share a league: each code, series and image gets one record,
// its name (the series without its season) worked out once, frozen as it is
// handed to every game of that league. The catalogue has a few hundred
// leagues, so the memo stays small; it starts again should an odd feed grow
// it past its bound.
const leagues = new Map<string, Map<string, Map<string, League>>>();
let leagueCount = 0;

export function getLeague(event: CatalogueEvent): League | null {
  const code = event.sport?.sport;
  if (!code) return null;
  const series = event.series?.[0]?.title ?? '';
  const image = event.sport?.image ?? '';
  if (leagueCount >= 4096) {
    leagues.clear();
    leagueCount = 0;
  }
  let bySeries = leagues.get(code);
  if (!bySeries) leagues.set(code, (bySeries = new Map()));
  let byImage = bySeries.get(series);
  if (!byImage) bySeries.set(series, (byImage = new Map()));
  let league = byImage.get(image);
  if (!league) {
    const name = series.replace(TRAILING_SEASON, '').trim();
    league = Object.freeze({ code, name: name || code.toUpperCase(), image });
    byImage.set(image, league);
    leagueCount++;
  }
  return league;
}

/** The order in which the types are tried: the sports' own order, without the two groupings. */
export const SPORT_TYPES: readonly SportType[] = SPORT_IDS.filter((id): id is SportType => id !== 'all-sports' && id !== 'other');

const DECIDING_TAGS: Readonly<Record<string, SportType>> = {
  soccer: 'soccer',
  'table-tennis': 'table-tennis',
  tennis: 'tennis',
  basketball: 'basketball',
  baseball: 'baseball',
  cricket: 'cricket',
  esports: 'esports',
  football: 'american-football',
  mma: 'combat',
  boxing: 'combat',
};

const CODE_PREFIXES: Readonly<Record<Exclude<SportType, 'soccer'>, readonly string[]>> = {
  basketball: ['nba', 'wnba', 'ncaab', 'cwbb', 'euroleague', 'nbasl', 'bk'],
  tennis: ['atp', 'wta', 'itf', 'wimbledon'],
  'american-football': ['nfl', 'cfb', 'cfl'],
  baseball: ['mlb', 'kbo', 'npb', 'cpbl', 'lvbp', 'lidom', 'wbc'],
  combat: ['ufc', 'zuffa', 'powerslap'],
  esports: ['lol', 'cs', 'dota', 'val', 'ow', 'sc', 'r6', 'pubg', 'cod', 'mlbb', 'rl', 'lec', 'lcs', 'lpl', 'wildrift', 'hok'],
  'table-tennis': ['tt', 'setka'],
  cricket: ['cric', 'cr'],
};

/** Codes that are not soccer: every other type's prefixes and those of sports without a type of their own. */
const NOT_SOCCER: readonly string[] = [
  ...CODE_PREFIXES.basketball,
  ...CODE_PREFIXES.tennis,
  ...CODE_PREFIXES['american-football'],
  ...CODE_PREFIXES.baseball,
  ...CODE_PREFIXES.combat,
  ...CODE_PREFIXES.esports,
  'nhl',
  'ahl',
  'khl',
  'shl',
  ...CODE_PREFIXES.cricket,
  'vb',
  ...CODE_PREFIXES['table-tennis'],
  'ru',
  'f1',
  'pga',
  'pll',
  'chess',
];

const WORDS: Readonly<Record<SportType, readonly string[]>> = {
  soccer: [
    'soccer',
    'futebol',
    'premier league',
    'champions',
    'fifa',
    'uefa',
    'la liga',
    'serie a',
    'bundesliga',
    'mls',
    'copa',
    'libertadores',
    'brasileirao',
  ],
  basketball: ['basketball', 'nba', 'wnba', 'euroleague', 'fiba', 'ncaab', 'basquete'],
  tennis: ['tennis', 'atp', 'wta', 'grand slam', 'wimbledon', 'us open', 'australian open', 'tênis', 'roland garros'],
  'american-football': ['nfl', 'ncaaf', 'cfb', 'super bowl', 'football', 'futebol americano'],
  baseball: ['baseball', 'mlb', 'world series', 'beisebol'],
  combat: ['mma', 'ufc', 'boxing', 'wwe', 'boxe', 'luta'],
  esports: ['esports', 'lol', 'csgo', 'dota', 'valorant', 'league of legends', 'counter-strike'],
  'table-tennis': ['table tennis', 'tênis de mesa', 'tenis de mesa', 'setka', 'ping pong', 'wtt'],
  cricket: ['cricket', 'críquete', 'criquete', 'the hundred', 't20', 'ipl'],
};

const lower = (s: string | undefined) => (s ?? '').toLowerCase();

export function matchesSportType(event: CatalogueEvent, type: SportType): boolean {
  const tags = event.tags ?? [];
  const deciding = tags.find((t) => DECIDING_TAGS[lower(t.slug)] !== undefined);
  if (deciding) return DECIDING_TAGS[lower(deciding.slug)] === type;
  const code = lower(event.sport?.sport);
  if (code) {
    if (type === 'soccer') return !NOT_SOCCER.some((p) => code.startsWith(p));
    if (CODE_PREFIXES[type].some((p) => code.startsWith(p))) return true;
  }
  const texts = [lower(event.title), ...tags.flatMap((t) => [lower(t.slug), lower(t.label)])];
  return WORDS[type].some((w) => texts.some((t) => t.includes(w)));
}

export function getSportType(event: CatalogueEvent): SportType | 'other' {
  return SPORT_TYPES.find((type) => matchesSportType(event, type)) ?? 'other';
}

const EXACT_EMOJI: readonly [string, readonly string[]][] = [
  ['⚾', ['mlb', 'kbo', 'npb', 'cpbl', 'lvbp', 'lidom', 'wbc']],
  ['🏀', ['nba', 'wnba', 'ncaab', 'cwbb', 'euroleague', 'nbasl']],
  ['🏈', ['nfl', 'cfb', 'cfl']],
  ['🏒', ['nhl', 'ahl', 'khl', 'shl', 'hok']],
  ['🎾', ['atp', 'wta', 'atp-doubles', 'wta-doubles', 'itf', 'wimbledon']],
  ['🥊', ['ufc', 'zuffa', 'powerslap']],
  ['🏎️', ['f1']],
  ['⛳', ['pga']],
  ['🥍', ['pll']],
  ['♟️', ['chess']],
];

const PREFIX_EMOJI: readonly [string, readonly string[]][] = [
  ['🏀', ['bk']],
  ['🏏', ['cric', 'cr']],
  ['🏐', ['vb']],
  ['🏓', ['tt', 'setka']],
  ['🏉', ['ru']],
  ['🎮', CODE_PREFIXES.esports],
  ['⚽', ['fif']],
];

export function getSportEmoji(code: string | null | undefined): string {
  if (!code) return '🏆';
  const c = code.toLowerCase();
  for (const [emoji, codes] of EXACT_EMOJI) if (codes.includes(c)) return emoji;
  for (const [emoji, prefixes] of PREFIX_EMOJI) if (prefixes.some((p) => c.startsWith(p))) return emoji;
  return '⚽';
}
