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
});
