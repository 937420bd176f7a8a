import { afterEach, describe, expect, it } from 'vitest';
import { setLang } from '@app/texts';
import {
  attachMarkets,
  findItemByToken,
  formatMoneyCompact,
  gameMoney,
  groupEventsByGame,
  isSummaryOnly,
  ladderTargetFor,
  moneyOf,
  moneyTooltip,
  neighbourLine,
  summaryMarketCount,
  summaryMatches,
  summaryOnlyIds,
  type CatalogueEvent,
  type MarketItem,
  type OwnedItem,
} from '.';

describe('groupEventsByGame', () => {
  it("joins a longer slug whose title starts with the shorter one's; the shorter is main and first", () => {
    const events: CatalogueEvent[] = [
      { id: 2, slug: 'fla-pal-2025-05-01-more-markets', title: 'Flamengo vs Palmeiras - More Markets' },
      { id: 3, slug: 'fla-pal-2025-05-01-props', title: 'Player props' },
      { id: 1, slug: ' fla-pal-2025-05-01 ', title: 'Flamengo vs Palmeiras ' },
      { id: 4, title: 'No slug' },
      { id: 5, slug: 'fla-pal', title: 'Fla x Pal' },
    ];
    const groups = groupEventsByGame(events);
    expect(groups.map((g) => [g.key, g.main.id, g.events.map((e) => e.id)])).toEqual([
      ['fla-pal-2025-05-01', 1, [1, 2]],
      ['fla-pal-2025-05-01-props', 3, [3]],
      ['id:4', 4, [4]],
      ['fla-pal', 5, [5]],
    ]);
  });

  it("a group with no event of the key's slug keeps its first event as main", () => {
    const groups = groupEventsByGame([{ id: 7 }, { id: 'x' }]);
    expect(groups.map((g) => [g.key, g.main.id])).toEqual([
      ['id:7', 7],
      ['id:x', 'x'],
    ]);
  });
});

const item = (key: string, tipoId: string | null, labels: string[], ownerId = 'e1'): OwnedItem => {
  const m: MarketItem = {
    key,
    group: 'handicap',
    name: `Handicap ${key}`,
    tipoId,
    selections: labels.map((label, i) => ({
      label,
      clobId: `${key}-${i}`,
      price: '0.5',
      oppClobId: `${key}-${1 - i}`,
      oppLabel: labels[1 - i],
      conditionId: `c${key}`,
    })),
    dinheiro: { volume: null, liquidez: null },
  };
  return { m, ownerId };
};

describe('groupEventsByGame: which shorter slug is the key', () => {
  const ev = (id: number, slug: string | undefined, title: string): CatalogueEvent => ({ id, slug, title });
  const keys = (events: CatalogueEvent[]) => groupEventsByGame(events).map((g) => [g.key, g.main.id, g.events.map((e) => e.id)]);

  it.each<[string, CatalogueEvent[], [string, string | number, (string | number)[]][]]>([
    [
      'the longest prefix whose title fits wins; one whose title does not is passed over',
      [ev(1, 'a-b', 'A'), ev(2, 'a-b-c', 'Other'), ev(3, 'a-b-c-d', 'A more')],
      [
        ['a-b', 1, [1, 3]],
        ['a-b-c', 2, [2]],
      ],
    ],
    [
      'a game named by an event further down gets it as main, the others keep their order',
      [ev(1, 'x-y-props', 'X v Y props'), ev(2, 'x-y-more', 'X v Y more'), ev(3, 'x-y', 'X v Y')],
      [['x-y', 3, [3, 1, 2]]],
    ],
    [
      'a prefix of one part only, or one not cut at a dash, is no key',
      [ev(1, 'nba', 'N'), ev(2, 'nba-lal', 'N'), ev(3, 'nba-la', 'N'), ev(4, 'nba-lal-bos', 'N')],
      [
        ['nba', 1, [1]],
        ['nba-lal', 2, [2, 4]],
        ['nba-la', 3, [3]],
      ],
    ],
    [
      'slugs of the same length and ends as a prefix, but other letters, are no key',
      [ev(1, 'ab-cd', 'T'), ev(2, 'ax-yd', 'T'), ev(3, 'ab-cd-e', 'T'), ev(4, 'ax-zd-e', 'T')],
      [
        ['ab-cd', 1, [1, 3]],
        ['ax-yd', 2, [2]],
        ['ax-zd-e', 4, [4]],
      ],
    ],
    [
      "a repeated slug is one game led by its first event; its key checks the first one's title",
      [ev(1, 'p-q', 'P'), ev(2, 'p-q', 'Z'), ev(3, 'p-q-r', 'P r'), ev(4, 'p-q-s', 'Z s')],
      [
        ['p-q', 1, [1, 2, 3]],
        ['p-q-s', 4, [4]],
      ],
    ],
    [
      'a repeated slug that prefixes no other is one game too',
      [ev(1, 'u-v', 'U'), ev(2, 'w-x', 'W'), ev(3, 'u-v', 'Not U')],
      [
        ['u-v', 1, [1, 3]],
        ['w-x', 2, [2]],
      ],
    ],
    [
      'slugs and titles are trimmed; a blank slug counts as none',
      [ev(1, ' m-n ', ' M '), ev(2, 'm-n-o', 'M o'), ev(3, '  ', 'B')],
      [
        ['m-n', 1, [1, 2]],
        ['id:3', 3, [3]],
      ],
    ],
    ['a leading dash opens an empty first part', [ev(1, '-m-n', 'M'), ev(2, '-m', 'M')], [['-m', 2, [2, 1]]]],
    [
      'a slug that reads like an id key shares that game with the event of the id',
      [ev(4, undefined, 'No slug'), ev(9, 'id:4', 'Odd'), ev(5, undefined, 'Other')],
      [
        ['id:4', 9, [9, 4]],
        ['id:5', 5, [5]],
      ],
    ],
  ])('%s', (_, events, expected) => {
    expect(keys(events)).toEqual(expected);
  });
});

describe('ladder targets and neighbour lines', () => {
  const items = [
    item('a', 'spreads|-2.5|home', ['Flamengo (-2.5)', 'Palmeiras (+2.5)']),
    item('b', 'spreads|1.5|home', ['Palmeiras (+1.5)', 'Flamengo (-1.5)']),
    item('c', 'spreads|-1.5|home', ['Flamengo (-1.5)', 'Palmeiras (+1.5)']),
    item('d', 'spreads|-1.5|home', ['dup', 'dup']),
    item('e', 'spreads|-1.5|away', ['Flamengo (-1.5)', 'Palmeiras (+1.5)']),
    item('f', 'spreads|3.5|home', ['X', 'Y']),
    item('g', 'moneyline||', ['Flamengo', 'Palmeiras']),
  ];

  it.each<[string, string, number, [string, string, number] | null]>([
    ['−1.5 steps up to 1.5, matching the label after normalisation', 'c-0', 1, ['b', 'b-1', 1.5]],
    ['1.5 steps up to −2.5', 'b-1', 1, ['a', 'a-0', -2.5]],
    ['1.5 steps down to −1.5 (the first item of that line)', 'b-0', -1, ['c', 'c-1', -1.5]],
    ['a label that matches nothing goes by position', 'f-1', -1, ['a', 'a-1', -2.5]],
    ['past the last line: null', 'f-0', 1, null],
    ['before the first line: null', 'c-0', -1, null],
    ['the other side is a family of its own', 'e-0', 1, null],
    ['no line: null', 'g-0', 1, null],
    ['an unknown token: null', 'zz', 1, null],
  ])('%s', (_, token, step, want) => {
    const got = neighbourLine(items, token, step);
    expect(got && [got.item.m.key, got.sel.clobId, got.linha]).toEqual(want);
  });

  it('finds an item by token (none for an empty one) and builds its ladder target', () => {
    expect(findItemByToken(items, '')).toBeNull();
    const found = findItemByToken(items, 'b-1')!;
    expect(found.m.key).toBe('b');
    expect(ladderTargetFor('Flamengo vs Palmeiras', found, found.m.selections[1], '99')).toEqual({
      tokenId: 'b-1',
      title: 'Flamengo vs Palmeiras — Handicap b · Flamengo (-1.5)',
      oppTokenId: 'b-0',
      oppLabel: 'Palmeiras (+1.5)',
      conditionId: 'cb',
      eventId: 'e1',
    });
    const orphan = { ...found, ownerId: '' };
    expect(ladderTargetFor('T', orphan, { label: 'Sim', clobId: '5', price: '' }, '99')).toEqual({
      tokenId: '5',
      title: 'T — Handicap b · Sim',
      eventId: '99',
    });
  });
});

describe('money', () => {
  afterEach(() => setLang('pt'));

  it.each<[string, object[], { volume: number | null; liquidez: number | null }]>([
    [
      'numbers and numeric texts count',
      [
        { volume: 10, liquidity: '2.5' },
        { volume: ' 5 ', liquidity: 1 },
      ],
      { volume: 15, liquidez: 3.5 },
    ],
    [
      'empty texts, negatives and words do not',
      [
        { volume: '', liquidity: -1 },
        { volume: 'abc', liquidity: null },
      ],
      { volume: null, liquidez: null },
    ],
    ['zero is an amount', [{ volume: 0 }], { volume: 0, liquidez: null }],
    ['no records', [], { volume: null, liquidez: null }],
  ])('moneyOf: %s', (_, records, want) => {
    expect(moneyOf(records)).toEqual(want);
  });

  it.each<[number | null, string]>([
    [null, ''],
    [0, '$0'],
    [950, '$950'],
    [999.6, '$1000'],
    [1_000, '$1,0k'],
    [9_999, '$10,0k'],
    [12_345, '$12k'],
    [1_234_567, '$1,2M'],
    [12_345_678, '$12M'],
  ])('formatMoneyCompact(%s) is %s in both languages', (value, want) => {
    setLang('pt');
    expect(formatMoneyCompact(value)).toBe(want);
    setLang('en');
    expect(formatMoneyCompact(value)).toBe(want);
  });

  it.each([
    ['pt', { volume: 1234567.4, liquidez: null }, 'Volume negociado: $1.234.567\nLiquidez: não informada'],
    ['en', { volume: null, liquidez: 9999.5 }, 'Volume traded: not reported\nLiquidity: $10,000 resting in the book right now'],
  ] as const)('moneyTooltip in %s', (lang, money, want) => {
    setLang(lang);
    expect(moneyTooltip(money)).toBe(want);
  });
});

describe('summary-only events', () => {
  const summary = (id: number, mercados: number, extra: Partial<CatalogueEvent> = {}): CatalogueEvent => ({
    id,
    slug: 'g',
    resumo: { mercados, busca: 'Flamengo Palmeiras brasileirão', volume: '100', liquidity: 5 },
    ...extra,
  });
  const full: CatalogueEvent = {
    id: 1,
    slug: 'g',
    markets: [{ id: 'm1', volume: 10 }, { id: 'm1', volume: 10 }, { volume: '1' }, { volume: 2 }],
  };
  const events = [full, summary(2, 12), summary(3, 4, { slug: 'g-x' }), summary(4, 7, { markets: [{ id: 'k' }] })];

  it('are told apart, counted and searched', () => {
    expect(events.map(isSummaryOnly)).toEqual([false, true, true, false]);
    expect(isSummaryOnly({ id: 9, resumo: { mercados: 3 }, markets: [] })).toBe(true);
    expect(isSummaryOnly({ id: 9, resumo: null })).toBe(false);
    expect(summaryOnlyIds(events)).toEqual(['2', '3']);
    expect(summaryMarketCount(events)).toBe(16);
    expect(summaryMatches(events[1], 'PALMEIRAS')).toBe(true);
    expect(summaryMatches(events[1], 'santos')).toBe(false);
    expect(summaryMatches(full, '')).toBe(false);
  });

  it('attaching markets changes only the loaded events, and returns the same list when none changed', () => {
    const loaded = new Map([['2', [{ id: 'n1' }]]]);
    const next = attachMarkets(events, loaded);
    expect(next).not.toBe(events);
    expect(next[1]).toEqual({ id: 2, slug: 'g', markets: [{ id: 'n1' }], resumo: null });
    expect(next.filter((e, i) => e !== events[i])).toHaveLength(1);
    expect(attachMarkets(next, loaded)).toBe(next);
    expect(attachMarkets(events, new Map())).toBe(events);
  });

  it("a game's money counts each market id once, markets without id all, and the summaries", () => {
    expect(gameMoney({ key: 'g', main: full, events: [full, events[1]] })).toEqual({ volume: 113, liquidez: 5 });
  });
});
