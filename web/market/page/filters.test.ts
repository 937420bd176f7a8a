import { describe, expect, it } from 'vitest';
import type { CatalogueEvent } from '../catalogue';
import {
  CATEGORIES,
  CATEGORY_KEYWORDS,
  changeCategory,
  chooseTimeFilter,
  filterEvents,
  listToFilter,
  matchesCategory,
  type Category,
  type CategoryHold,
  TEXT_MEMO_BOUND,
} from './filters';

const ev = (extra: Partial<CatalogueEvent>): CatalogueEvent => ({ id: 1, ...extra });
const NOW = Date.UTC(2026, 2, 7, 19, 0);

describe('categories', () => {
  it.each<[string, Partial<CatalogueEvent>, Category, boolean]>([
    ['a league code is sports', { sport: { sport: 'epl' } }, 'sports', true],
    ['a league code alone is not politics', { sport: { sport: 'epl' } }, 'politics', false],
    ['a tag slug holds a keyword', { tags: [{ slug: 'us-election' }] }, 'politics', true],
    ['a tag label holds a keyword', { tags: [{ label: 'Bitcoin price' }] }, 'crypto', true],
    ['a title holds a keyword', { title: 'Will Tesla beat earnings?' }, 'business', true],
    ['"worldcup" in a title is "world cup"', { title: 'WorldCup winner' }, 'sports', true],
    ['no keyword', { title: 'Tomorrow’s weather' }, 'crypto', false],
    ['"all" keeps anything', {}, 'all', true],
    ['a listed name', { title: 'Taylor Swift album' }, 'pop-culture', true],
  ])('%s', (_n, extra, category, want) => {
    expect(matchesCategory(ev(extra), category)).toBe(want);
  });
});

// Every keyword as it was searched before one expression per category stood for them.
function keywordSearch(event: CatalogueEvent, category: Category): boolean {
  if (category === 'all' || (category === 'sports' && event.sport?.sport)) return true;
  const lower = (s: string | undefined) => (s ?? '').toLowerCase();
  const tags = (event.tags ?? []).map((t) => `${lower(t.slug)}\n${lower(t.label)}`).join('\n');
  const title = lower(event.title);
  return CATEGORY_KEYWORDS[category].some((w) => tags.includes(w) || title.includes(w) || title.includes(w.replace(' ', '')));
}

it('each keyword and its joined form are found where the search of each keyword found them', () => {
  const words = Object.values(CATEGORY_KEYWORDS).flat();
  const texts = [
    '',
    'Nothing here',
    'a.b (c)',
    ...words.flatMap((w) => [w, `X ${w.toUpperCase()} y`, w.replace(' ', ''), w.slice(1)]),
  ];
  for (const text of texts) {
    const events = [
      ev({ title: text }),
      ev({ tags: [{ slug: text }] }),
      ev({ tags: [{ label: 'z' }, { slug: 'q', label: text }] }),
    ];
    for (const e of events)
      for (const c of CATEGORIES) expect([text, c, matchesCategory(e, c)]).toEqual([text, c, keywordSearch(e, c)]);
  }
});

describe('answers kept for texts seen before', () => {
  // Asked one after another, so that each case meets the answers the ones before it left.
  it.each<[string, Partial<CatalogueEvent>, Category, boolean]>([
    ['a joined form in a title', { title: 'WorldCup final' }, 'sports', true],
    ['the same text in a tag, where joined forms do not count', { tags: [{ slug: 'WorldCup final' }] }, 'sports', false],
    ['the same text in a title again', { title: 'WorldCup final' }, 'sports', true],
    ['the same title under another category', { title: 'WorldCup final' }, 'politics', false],
    ['the text in another case', { title: 'worldcup FINAL' }, 'sports', true],
    ['a tag label first seen as a slug', { tags: [{ label: 'us-election' }] }, 'politics', true],
    ['a slug first seen as a label', { tags: [{ slug: 'us-election' }] }, 'politics', true],
    ['an empty title among tags that match', { title: '', tags: [{ slug: 'x' }, { label: 'ETH' }] }, 'crypto', true],
  ])('%s', (_n, extra, category, want) => {
    expect(matchesCategory(ev(extra), category)).toBe(want);
  });

  it("past the memo's bound, as before it", () => {
    for (let i = 0; i <= TEXT_MEMO_BOUND; i++) matchesCategory(ev({ title: `filler ${i}` }), 'crypto');
    expect(matchesCategory(ev({ title: 'Bitcoin up?' }), 'crypto')).toBe(true);
    expect(matchesCategory(ev({ title: 'filler 1' }), 'crypto')).toBe(false);
  });
});

describe('filtering', () => {
  const summaryOnly = ev({ id: 7, title: 'Game', resumo: { mercados: 12, busca: 'flamengo santos' } });
  const list = [
    ev({ id: 1, title: 'Lakers vs Celtics', description: 'NBA' }),
    ev({ id: 2, title: 'Other', markets: [{ question: 'Will Lakers win?' }] }),
    summaryOnly,
  ];

  it.each([
    ['lakers', [1, 2]],
    ['SANTOS', [7]],
    ['nba', [1]],
    ['   ', [1, 2, 7]],
  ])('search %j', (search, ids) => {
    expect(filterEvents(list, { category: 'all', timeFilter: 'all', search }, NOW).map((e) => e.id)).toEqual(ids);
  });

  it('a summary-only event whose markets arrived is searched by its markets', () => {
    const merged = listToFilter(list, [], new Map([['7', [{ question: 'Santos to score' }]]]));
    expect(merged.find((e) => e.id === 7)?.resumo).toBeNull();
    expect(filterEvents(merged, { category: 'all', timeFilter: 'all', search: 'santos' }, NOW).map((e) => e.id)).toEqual([7]);
  });

  it('search results not held are added after all events', () => {
    expect(listToFilter([ev({ id: 1 })], [ev({ id: 1, title: 'dup' }), ev({ id: 3 })], new Map()).map((e) => e.id)).toEqual([
      1, 3,
    ]);
  });
});

describe('the category holds the time filter', () => {
  it('"sports" with "today" → "politics" shows "all" → back to "sports" restores "today"', () => {
    let s: CategoryHold = { category: 'sports', timeFilter: 'today', remembered: null };
    s = changeCategory(s, 'politics');
    expect(s.timeFilter).toBe('all');
    s = changeCategory(s, 'crypto');
    expect(s.timeFilter).toBe('all');
    s = changeCategory(s, 'sports');
    expect(s).toEqual({ category: 'sports', timeFilter: 'today', remembered: null });
  });

  it.each([
    ['a filter chosen by hand is forgotten', (s: CategoryHold) => chooseTimeFilter(s, 'resolvesWeek'), 'resolvesWeek'],
    [
      'a market filter stays through the categories',
      (s: CategoryHold) => chooseTimeFilter({ ...s, remembered: null }, 'resolvesToday'),
      'resolvesToday',
    ],
  ])('%s', (_n, step, want) => {
    let s: CategoryHold = changeCategory({ category: 'all', timeFilter: 'live', remembered: null }, 'science');
    s = step(s);
    s = changeCategory(s, 'all');
    expect(s.timeFilter).toBe(want);
  });
});
