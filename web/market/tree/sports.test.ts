import { describe, expect, it } from 'vitest';
import type { CatalogueEvent } from '../catalogue';
import { getLeague, getSportEmoji, getSportType } from './sports';

const ev = (extra: Partial<CatalogueEvent>): CatalogueEvent => ({ id: 1, ...extra });

describe('sport types', () => {
  it.each<[string, Partial<CatalogueEvent>, string]>([
    ['a "football" tag over a soccer-like code', { tags: [{ slug: 'football' }], sport: { sport: 'epl' } }, 'american-football'],
    ['"epl" without tags', { sport: { sport: 'epl' } }, 'soccer'],
    ['"nhl" without keywords', { sport: { sport: 'nhl' } }, 'other'],
    ['a deciding tag beats a code of another type', { tags: [{ slug: 'Tennis' }], sport: { sport: 'nba' } }, 'tennis'],
    ['the first deciding tag decides', { tags: [{ slug: 'politics' }, { slug: 'mma' }, { slug: 'soccer' }] }, 'combat'],
    ['a basketball code', { sport: { sport: 'ncaab-w' } }, 'basketball'],
    ['a table-tennis code', { sport: { sport: 'setka-cup' } }, 'table-tennis'],
    ['a cricket code', { sport: { sport: 'cricipl' } }, 'cricket'],
    ['an esports code', { sport: { sport: 'cs2' } }, 'esports'],
    ['the Paris grand slam in a title', { title: 'Roland Garros final' }, 'tennis'],
    ['a keyword in a tag label', { tags: [{ label: 'Super Bowl LX' }] }, 'american-football'],
    ['nothing at all', { title: 'Weather' }, 'other'],
  ])('%s', (_n, extra, want) => {
    expect(getSportType(ev(extra))).toBe(want);
  });
});

it.each([
  [null, '🏆'],
  ['mlb', '⚾'],
  ['hok', '🏒'],
  ['wta-doubles', '🎾'],
  ['f1', '🏎️'],
  ['bkfr', '🏀'],
  ['crint', '🏏'],
  ['valorant', '🎮'],
  ['fifwc', '⚽'],
  ['nbax', '⚽'],
  ['epl', '⚽'],
])('emoji of %s', (code, want) => {
  expect(getSportEmoji(code)).toBe(want);
});

describe('leagues', () => {
  it.each([
    ['Premier League 2025/26', 'Premier League'],
    ['Serie A - 2025-2026', 'Serie A'],
    ['NBA 2026', 'NBA'],
    ['World Cup 1998', 'World Cup'],
    ['Liga 3000', 'Liga 3000'],
    ['', 'EPL'],
  ])('%j is named %j', (title, name) => {
    expect(getLeague(ev({ sport: { sport: 'epl', image: 'i.png' }, series: [{ title }] }))).toEqual({
      code: 'epl',
      name,
      image: 'i.png',
    });
  });

  it('no code, no league; no image, an empty one', () => {
    expect(getLeague(ev({ series: [{ title: 'X' }] }))).toBeNull();
    expect(getLeague(ev({ sport: { sport: 'nba' } }))).toEqual({ code: 'nba', name: 'NBA', image: '' });
  });

  // Read one after another, so that each case meets the records the ones before it left.
  const league = (code: string, title?: string, image?: string) =>
    getLeague(
      ev({
        sport: { sport: code, ...(image === undefined ? {} : { image }) },
        ...(title === undefined ? {} : { series: [{ title }] }),
      }),
    );
  it.each<[string, () => ReturnType<typeof getLeague>, { code: string; name: string; image: string }]>([
    ['a league first seen', () => league('mls', 'MLS 2026', 'a.png'), { code: 'mls', name: 'MLS', image: 'a.png' }],
    [
      'the same code in another series',
      () => league('mls', 'MLS Cup 2026', 'a.png'),
      { code: 'mls', name: 'MLS Cup', image: 'a.png' },
    ],
    [
      'the same series with another image',
      () => league('mls', 'MLS 2026', 'b.png'),
      { code: 'mls', name: 'MLS', image: 'b.png' },
    ],
    [
      'the same series and image under another code',
      () => league('usl', 'MLS 2026', 'a.png'),
      { code: 'usl', name: 'MLS', image: 'a.png' },
    ],
    ['the same code without a series', () => league('mls', undefined, 'a.png'), { code: 'mls', name: 'MLS', image: 'a.png' }],
    ['a series named by its season alone', () => league('mls', '2026', 'a.png'), { code: 'mls', name: 'MLS', image: 'a.png' }],
    ['the same code without an image', () => league('mls', 'MLS 2026'), { code: 'mls', name: 'MLS', image: '' }],
    ['the first league again', () => league('mls', 'MLS 2026', 'a.png'), { code: 'mls', name: 'MLS', image: 'a.png' }],
  ])('each code, series and image its own record: %s', (_n, read, want) => {
    expect(read()).toEqual(want);
  });

  it('the games of one league share one record that no reader can change', () => {
    const a = league('nhl', 'NHL 2025/26');
    expect(league('nhl', 'NHL 2025/26')).toBe(a);
    expect(Object.isFrozen(a)).toBe(true);
  });

  it("past the memo's bound every league is still read right", () => {
    for (let i = 0; i < 5000; i++) expect(league(`c${i}`, `Cup ${i} 2026`)!.name).toBe(`Cup ${i}`);
    expect(league('c0', 'Cup 0 2026')).toEqual({ code: 'c0', name: 'Cup 0', image: '' });
    expect(league('c4999', 'Other 2026')).toEqual({ code: 'c4999', name: 'Other', image: '' });
  });
});
