import { describe, expect, it } from 'vitest';
import {
  eventToMarkets,
  marketGroupOf,
  marketTypeId,
  parseCatalogueEvent,
  tokenIdsOf,
  type CatalogueEvent,
  type CatalogueMarket,
} from '.';
import { bucketName } from './markets';

const yesNo = (id: string, extra: Partial<CatalogueMarket> = {}): CatalogueMarket => ({
  id,
  outcomes: '["Yes","No"]',
  outcomePrices: '["0.6","0.4"]',
  clobTokenIds: `["${id}y","${id}n"]`,
  conditionId: `c${id}`,
  ...extra,
});

const event = (markets: CatalogueMarket[], extra: Partial<CatalogueEvent> = {}): CatalogueEvent => ({
  id: 1,
  title: 'Flamengo vs Palmeiras',
  markets,
  ...extra,
});

describe('tokenIdsOf', () => {
  it.each<[string, CatalogueMarket, string[]]>([
    ['v1 from clobTokenIds', { clobTokenIds: '["1","2"]', positionIds: '["9"]' }, ['1', '2']],
    ['empty version is v1', { version: '', clobTokenIds: ['1', 2] }, ['1', '2']],
    ['v2 from positionIds', { version: 'v2', clobTokenIds: '["1"]', positionIds: '["7","8"]' }, ['7', '8']],
    ['an unknown version has none', { version: 'v3', clobTokenIds: '["1","2"]', positionIds: '["7","8"]' }, []],
    ['null elements become empty texts', { clobTokenIds: '[null,"2"]' }, ['', '2']],
    ['unparsable', { clobTokenIds: '["1",' }, []],
    ['not a list', { clobTokenIds: '{"a":1}' }, []],
    ['missing', {}, []],
  ])('%s', (_, market, want) => {
    expect(tokenIdsOf(market)).toEqual(want);
  });
});

describe('marketTypeId and marketGroupOf', () => {
  it.each<[CatalogueMarket, string | null]>([
    [{}, null],
    [{ sportsMarketType: '  ' }, null],
    [{ sportsMarketType: ' Spreads ', line: '-1.50', slug: 'fla-pal-spread-home-1pt5' }, 'spreads|-1.5|home'],
    [{ sportsMarketType: 'spreads', line: 2.5, slug: 'fla-pal-spread-away' }, 'spreads|2.5|away'],
    [{ sportsMarketType: 'spreads', line: 'x', slug: 'fla-homeaway-home2' }, 'spreads||'],
    [{ sportsMarketType: 'totals', slug: 'home-fla' }, 'totals||'],
    [{ sportsMarketType: 'moneyline', slug: 'x-HOME' }, 'moneyline||home'],
  ])('%j → %s', (market, want) => {
    expect(marketTypeId(market)).toBe(want);
  });

  it.each([
    ['soccer_handicap', 'handicap'],
    ['spreads', 'handicap'],
    ['totals', 'totals'],
    ['first_half_over_under', 'totals'],
    ['MONEYLINE', 'match_odds'],
    ['tournament_winner', 'match_odds'],
    ['h2h', 'match_odds'],
    ['both_teams_to_score', 'other'],
    ['', 'other'],
  ])('group of %s is %s', (type, want) => {
    expect(marketGroupOf(type)).toBe(want);
  });

  it.each([
    ['moneyline', 'Match Odds'],
    ['__none__', 'Vencedor'],
    ['soccer_halftime_result', 'Halftime Result'],
    ['tennis__set_winner_', 'Set Winner'],
    ['soccer_football', 'Vencedor'],
  ])('a grouped market of type %s is named %s', (type, want) => {
    expect(bucketName(type)).toBe(want);
  });
});

describe('eventToMarkets', () => {
  it("a yes/no market outside a negative-risk event is Sim and Não, each the other's opposite", () => {
    const [item] = eventToMarkets(
      event([yesNo('10', { groupItemTitle: 'Flamengo vs Palmeiras: Empate?', volume: '12.5', liquidity: '' })]),
    );
    expect(item).toEqual({
      key: '10',
      group: 'other',
      name: 'Empate?',
      tipoId: null,
      selections: [
        { label: 'Sim', clobId: '10y', price: '0.6', oppClobId: '10n', oppLabel: 'Não', conditionId: 'c10' },
        { label: 'Não', clobId: '10n', price: '0.4', oppClobId: '10y', oppLabel: 'Sim', conditionId: 'c10' },
      ],
      dinheiro: { volume: 12.5, liquidez: null },
    });
  });

  it('three moneyline yes/no markets of a negative-risk event are one Match Odds item labelled by their group titles', () => {
    const markets = [
      yesNo('1', { sportsMarketType: 'moneyline', groupItemTitle: 'Flamengo vs Palmeiras - Flamengo (FLA)', volume: 10 }),
      yesNo('2', { sportsMarketType: 'moneyline', groupItemTitle: 'Empate', volume: '5', liquidity: 3 }),
      yesNo('3', { sportsMarketType: 'moneyline', groupItemTitle: 'Palmeiras (PAL)' }),
    ];
    const items = eventToMarkets(event(markets, { negRisk: true }));
    expect(items).toHaveLength(1);
    expect(items[0]).toMatchObject({ key: 'grp_moneyline', group: 'match_odds', name: 'Match Odds', tipoId: 'moneyline||' });
    expect(items[0].dinheiro).toEqual({ volume: 15, liquidez: 3 });
    expect(items[0].selections.map((s) => [s.label, s.clobId, s.oppClobId, s.oppLabel])).toEqual([
      ['Flamengo', '1y', '1n', 'Não Flamengo'],
      ['Empate', '2y', '2n', 'Não Empate'],
      ['Palmeiras', '3y', '3n', 'Não Palmeiras'],
    ]);
  });

  it('negative-risk buckets without a type, with a yes side of no token, and without titles', () => {
    const markets = [
      yesNo('1', { outcomes: '["No","Yes"]', clobTokenIds: '["1n",""]' }),
      yesNo('2', { groupItemTitle: '' }),
      yesNo('3', { sportsMarketType: 'soccer_halftime_result', groupItemTitle: 'Flamengo' }),
    ];
    const items = eventToMarkets(event(markets, { enableNegRisk: true }));
    expect(items.map((i) => [i.key, i.group, i.name, i.tipoId, i.selections.map((s) => s.label)])).toEqual([
      ['grp___none__', 'match_odds', 'Vencedor', null, ['Sim']],
      ['grp_soccer_halftime_result', 'other', 'Halftime Result', 'soccer_halftime_result||', ['Flamengo']],
    ]);
  });

  it('over/under keeps its labels; a named three-way market has no opposites; items sorted by group, stable within one', () => {
    const markets: CatalogueMarket[] = [
      {
        id: 'n',
        question: 'Quem marca primeiro?',
        outcomes: ['Flamengo', 'Ninguém', 'Palmeiras'],
        outcomePrices: ['0.5', '0.1', '0.4'],
        clobTokenIds: ['a', '', 'c'],
      },
      {
        id: 't1',
        sportsMarketType: 'totals',
        line: 2.5,
        groupItemTitle: 'O/U 2.5',
        outcomes: '["Over","Under"]',
        outcomePrices: '["0.5","0.5"]',
        clobTokenIds: '["o","u"]',
      },
      { id: 'm', sportsMarketType: 'moneyline', question: 'x', outcomes: '["Flamengo","Palmeiras"]', clobTokenIds: '["f","p"]' },
      {
        id: 't2',
        sportsMarketType: 'totals',
        line: 3.5,
        question: 'Flamengo vs Palmeiras: O/U 3.5',
        outcomes: '["Over","Under"]',
        clobTokenIds: '["o3","u3"]',
      },
      { id: 'x', outcomes: '["Yes","No"]' },
    ];
    const items = eventToMarkets(event(markets));
    expect(items.map((i) => [i.key, i.group, i.name])).toEqual([
      ['m', 'match_odds', 'Match Odds'],
      ['t1', 'totals', 'O/U 2.5'],
      ['t2', 'totals', 'O/U 3.5'],
      ['n', 'other', 'Quem marca primeiro?'],
    ]);
    expect(items[1].selections.map((s) => [s.label, s.clobId, s.oppLabel])).toEqual([
      ['Over', 'o', 'Under'],
      ['Under', 'u', 'Over'],
    ]);
    expect(items[0].selections[0]).toMatchObject({ label: 'Flamengo', oppClobId: 'p', oppLabel: 'Palmeiras', price: '' });
    expect(items[3].selections).toEqual([
      { label: 'Flamengo', clobId: 'a', price: '0.5', conditionId: undefined },
      { label: 'Palmeiras', clobId: 'c', price: '0.4', conditionId: undefined },
    ]);
  });

  it.each<[string, CatalogueMarket, string[][]]>([
    [
      'one empty token: the yes side alone, without an opposite',
      yesNo('e', { clobTokenIds: '["ey",""]', groupItemTitle: 'Empate (90 min)' }),
      [['Empate', 'ey', 'none']],
    ],
    ["the yes side's token empty: no item", yesNo('e', { clobTokenIds: '["","en"]' }), []],
    ['unparsable prices: no item', yesNo('e', { outcomePrices: '[0.5,' }), []],
    ['unparsable outcomes: no item', yesNo('e', { outcomes: 'Yes,No' }), []],
    ['one token: no item', yesNo('e', { clobTokenIds: '["ey"]' }), []],
    ['version v3: no item', yesNo('e', { version: 'v3' }), []],
    [
      'version v2 from positionIds',
      yesNo('e', { version: 'v2', positionIds: '["p1","p2"]' }),
      [
        ['Sim', 'p1', 'p2'],
        ['Não', 'p2', 'p1'],
      ],
    ],
  ])('%s', (_, market, want) => {
    const items = eventToMarkets(event([market]));
    expect(items.flatMap((i) => i.selections.map((s) => [s.label, s.clobId, s.oppClobId ?? 'none']))).toEqual(want);
  });

  it("a market without any name takes the table's text, and markets arrive through the parser", () => {
    const parsed = parseCatalogueEvent({
      id: 5,
      title: 'T',
      markets: [{ id: 9, question: 'T', outcomes: '["A","B"]', clobTokenIds: '["1","2"]', extra: 1 }, 'junk'],
    });
    expect(parsed?.markets).toEqual([{ id: 9, question: 'T', outcomes: '["A","B"]', clobTokenIds: '["1","2"]' }]);
    expect(eventToMarkets(parsed!)[0]).toMatchObject({ key: '9', name: 'Mercado' });
  });
});

describe('closed markets', () => {
  it.each([
    ['open', {}, {}, false],
    ['a closed market', { closed: true }, {}, true],
    ['a market that no longer accepts orders', { acceptingOrders: false }, {}, true],
    ['a market of a closed event', {}, { closed: true }, true],
  ])('%s: its selections are marked closed', (_n, market, ev, closed) => {
    for (const negRisk of [false, true]) {
      const items = eventToMarkets(event([yesNo('a', market), yesNo('b')], { ...ev, negRisk }));
      const marked = items.flatMap((i) => i.selections).filter((s) => s.closed);
      const fromA = items.flatMap((i) => i.selections).filter((s) => s.clobId.startsWith('a'));
      expect(marked.length > 0).toBe(closed);
      expect(fromA.every((s) => (s.closed === true) === closed)).toBe(true);
    }
  });
});
