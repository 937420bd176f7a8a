import { describe, expect, it } from 'vitest';
import { type CatalogueEvent } from '../catalogue';
import { buildTree, NO_FAVORITES, type GameNode, type TreeInput, type TreeModel } from './buildTree';
import { KEY_MEMO_BOUND, nameKeyerFor } from './nameKeys';
import { getLeague, getSportType } from './sports';

// What the sort keys must keep: the games of every league in the order a
// plain collator comparison gives, favourites first.
const compareWith = (collator: Intl.Collator, a: string, b: string) =>
  !a || !b ? Number(!a) - Number(!b) : collator.compare(a, b);

const startOf = (g: GameNode) => {
  const t = Date.parse(g.group.main.startDate ?? '');
  return Number.isFinite(t) ? t : -Infinity;
};

function referenceOrder(sort: TreeInput['sort'], locale: string) {
  const collator = new Intl.Collator(locale, { sensitivity: 'base', numeric: true });
  const then =
    sort === 'alfabetica'
      ? (a: GameNode, b: GameNode) =>
          compareWith(collator, a.group.main.title ?? '', b.group.main.title ?? '') || compareWith(collator, a.key, b.key)
      : (a: GameNode, b: GameNode) => startOf(a) - startOf(b);
  return (a: GameNode, b: GameNode) => Number(b.favorite) - Number(a.favorite) || then(a, b);
}

/** Each pair of neighbouring games the reference order puts the other way round. */
function outOfOrder(t: TreeModel, cmp: (a: GameNode, b: GameNode) => number): string[] {
  const lists = [...(t.sports?.flatMap((s) => s.leagues) ?? t.leagues), { key: 'loose', games: t.looseGames }];
  return lists.flatMap((l) =>
    l.games.slice(1).flatMap((g, i) => (cmp(l.games[i], g) > 0 ? [`${l.key}: ${l.games[i].key} before ${g.key}`] : [])),
  );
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

describe("every league lists its games in the collator's order, favourites first", () => {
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
    const tree = buildTree(input);
    expect(tree.total).toBeGreaterThan(100);
    expect(outOfOrder(tree, referenceOrder(sort, locale))).toEqual([]);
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

it("a name's key is the same when first made, when kept, and after the keys kept have started over", () => {
  const collator = () => new Intl.Collator('pt-BR', { sensitivity: 'base', numeric: true });
  const used = nameKeyerFor(collator())!;
  // Names that differ only where the keys must tell them apart or hold them equal.
  const names = ['Lions 2', 'lions 2', 'LIONS 02', 'Lions 10', 'Lions-2', 'Lions (2)', 'Éagles', ''];
  const first = names.map(used);
  expect(names.map(used)).toEqual(first);
  for (let i = 0; i <= KEY_MEMO_BOUND; i++) used(`filler ${i}`);
  expect(names.map(used)).toEqual(first);
  // A keyer of its own, with nothing kept, agrees.
  expect(names.map(nameKeyerFor(collator())!)).toEqual(first);
  expect(first[0]).toBe(first[1]);
  expect(first[0]).toBe(first[2]);
  expect(first[3]).not.toBe(first[0]);
  expect(first[6]).toBeNull();
});
