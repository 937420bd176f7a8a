/**
 * The markets page's filters: categories by keyword, the time filter, the
 * search text, and the category's hold on the time filter.
 */
import { CATEGORY_IDS, type CategoryId } from '@app/texts/marketIds';
import { attachMarkets, isSummaryOnly, summaryMatches, type CatalogueEvent, type CatalogueMarket } from '../catalogue';
import { memoByText } from '../textMemo';
import { matchesTimeFilter, sortSportsEvents, type TimeFilter } from '../timeStatus';

export type Category = CategoryId;

export const CATEGORIES: readonly Category[] = CATEGORY_IDS;

/** Matched as substrings, so a short word ("ai", "eth") also matches inside longer ones. */
export const CATEGORY_KEYWORDS: Readonly<Record<Exclude<Category, 'all'>, readonly string[]>> = {
  sports: [
    'sports',
    'soccer',
    'tennis',
    'football',
    'basketball',
    'nfl',
    'nba',
    'nhl',
    'mlb',
    'f1',
    'formula 1',
    'ufc',
    'boxing',
    'world cup',
    'champions',
    'premier league',
    'baseball',
    'golf',
    'olympics',
    'fifa',
    'uefa',
    'ncaa',
    'mma',
  ],
  politics: [
    'politics',
    'election',
    'president',
    'governor',
    'senate',
    'congress',
    'democrat',
    'republican',
    'supreme court',
    'midterm',
    'war',
    'ceasefire',
    'ukraine',
    'russia',
    'israel',
    'gaza',
    'iran',
    'china',
    'taiwan',
    'venezuela',
    'trump',
    'zelensky',
  ],
  crypto: [
    'crypto',
    'bitcoin',
    'ethereum',
    'solana',
    'token',
    'airdrop',
    'nft',
    'defi',
    'binance',
    'coinbase',
    'etf',
    'layer 2',
    'web3',
    'memecoin',
    'btc',
    'eth',
  ],
  'pop-culture': [
    'culture',
    'pop culture',
    'celebrit',
    'music',
    'movie',
    'album',
    'box office',
    'oscars',
    'grammys',
    'emmys',
    'eurovision',
    'youtube',
    'tiktok',
    'gta',
    'disney',
    'marvel',
    'taylor swift',
    'kanye',
    'drake',
    'mrbeast',
  ],
  business: [
    'business',
    'finance',
    'economy',
    'ipo',
    'stocks',
    'fed',
    'inflation',
    'rates',
    'interest',
    'bank',
    'ceo',
    'earnings',
    'revenue',
    'market cap',
    'wall street',
    'tesla',
    'apple',
    'nvidia',
    'meta',
    'google',
  ],
  science: [
    'science',
    'space',
    'health',
    'technology',
    'ai',
    'tech',
    'rocket',
    'covid',
    'vaccine',
    'climate',
    'moon',
    'mars',
    'agi',
    'nasa',
    'spacex',
    'openai',
    'chatgpt',
    'altman',
  ],
};

const lower = (s: string | undefined) => (s ?? '').toLowerCase();

const escaped = (w: string) => w.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

interface KeywordTests {
  /** Any keyword, for the tags' slugs and labels. */
  inTags: TextTest;
  /** Any keyword or its form without the first space, for the title. */
  inTitle: TextTest;
}

/** An expression's answer for a text in lower case; no text is tested as an empty one. */
type TextTest = (text: string | undefined) => boolean;

/** Answers kept per expression: every filtering of the page asks again about the same titles and tags. */
export const TEXT_MEMO_BOUND = 16_384;

function memoisedTest(re: RegExp): TextTest {
  const kept = memoByText(TEXT_MEMO_BOUND, (text) => re.test(text.toLowerCase()));
  return (text) => (text === undefined ? re.test('') : kept(text));
}

/** One expression per category rather than a search per keyword, made once rather than per event. */
function keywordTests(words: readonly string[]): KeywordTests {
  const forms = words.flatMap((w) => [w, w.replace(' ', '')]);
  return {
    inTags: memoisedTest(new RegExp(words.map(escaped).join('|'))),
    inTitle: memoisedTest(new RegExp(forms.map(escaped).join('|'))),
  };
}

const KEYWORD_TESTS = new Map(Object.entries(CATEGORY_KEYWORDS).map(([category, words]) => [category, keywordTests(words)]));

export function matchesCategory(event: CatalogueEvent, category: Category): boolean {
  if (category === 'all') return true;
  if (category === 'sports' && event.sport?.sport) return true;
  const tests = KEYWORD_TESTS.get(category) ?? keywordTests([category]);
  if (tests.inTitle(event.title)) return true;
  // A keyword in any one tag's slug or label.
  for (const t of event.tags ?? []) if (tests.inTags(t.slug) || tests.inTags(t.label)) return true;
  return false;
}

export function matchesSearch(event: CatalogueEvent, search: string): boolean {
  const q = search.toLowerCase();
  if (lower(event.title).includes(q) || lower(event.description).includes(q)) return true;
  if ((event.markets ?? []).some((m) => lower(m.question).includes(q))) return true;
  return isSummaryOnly(event) && summaryMatches(event, search);
}

/** All events, then the search results not among them, with the loaded summaries' markets attached. */
export function listToFilter(
  all: readonly CatalogueEvent[],
  results: readonly CatalogueEvent[],
  loaded: ReadonlyMap<string, CatalogueMarket[]>,
): CatalogueEvent[] {
  const ids = new Set(all.map((e) => String(e.id)));
  const extra = results.filter((e) => !ids.has(String(e.id)));
  return attachMarkets(extra.length ? [...all, ...extra] : [...all], loaded);
}

export interface FilterState {
  category: Category;
  timeFilter: TimeFilter;
  search: string;
}

export function filterEvents(list: readonly CatalogueEvent[], f: FilterState, now: number): CatalogueEvent[] {
  let out = list.filter((e) => matchesCategory(e, f.category));
  if (f.timeFilter !== 'all') out = out.filter((e) => matchesTimeFilter(e, f.timeFilter, now));
  if (f.search.trim() !== '') out = out.filter((e) => matchesSearch(e, f.search));
  if (f.category === 'sports') out = sortSportsEvents(out, now);
  return out;
}

const GAMES_FILTERS: ReadonlySet<TimeFilter> = new Set(['live', 'starts1h', 'today', 'tomorrow']);
const takesGames = (c: Category) => c === 'all' || c === 'sports';

export interface CategoryHold {
  category: Category;
  timeFilter: TimeFilter;
  /** The games filter set aside while a category without games is shown. */
  remembered: TimeFilter | null;
}

/** A category change: a games filter steps aside for the other categories and comes back with the games. */
export function changeCategory(s: CategoryHold, category: Category): CategoryHold {
  if (!takesGames(category) && GAMES_FILTERS.has(s.timeFilter)) {
    return { category, timeFilter: 'all', remembered: s.timeFilter };
  }
  if (takesGames(category) && s.timeFilter === 'all' && s.remembered) {
    return { category, timeFilter: s.remembered, remembered: null };
  }
  return { ...s, category };
}

/** A time filter chosen by hand forgets the remembered one. */
export function chooseTimeFilter(s: CategoryHold, timeFilter: TimeFilter): CategoryHold {
  return { ...s, timeFilter, remembered: null };
}
