import { afterEach, describe, expect, it } from 'vitest';
import { setLang, TEXTS_EN } from '@app/texts';
import type { CatalogueEvent } from './catalogue';
import {
  compareSportsEvents,
  eventStartOf,
  eventTimeStatus,
  matchesTimeFilter,
  sortSportsEvents,
  statusGroups,
} from './timeStatus';
import { FILTER_CASES, NOW, SPORTS_ORDER, STATUS_CASES, TIME_ZONE } from './timeStatusCases';

afterEach(() => setLang('pt'));

it("runs in the table's zone", () => {
  expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe(TIME_ZONE);
  expect(new Date(NOW).getHours()).toBe(10);
});

describe('eventTimeStatus', () => {
  it.each(STATUS_CASES)('$name', ({ lang, event, want }) => {
    setLang(lang);
    const s = eventTimeStatus(event, NOW);
    expect(s && `${s.text}${s.live ? ' (live)' : ''}`).toBe(want);
  });

  it('takes the time as a date too', () => {
    expect(eventTimeStatus(STATUS_CASES[0].event, new Date(NOW))).toEqual({ text: 'Ao Vivo 🔴', live: true });
  });
});

it('reads a repaired start text as the right instant, and a date value as it stands', () => {
  expect(eventStartOf({ id: 1, startTime: ' 2026-03-07 16:00:00.123456+00 ' })?.toISOString()).toBe('2026-03-07T16:00:00.123Z');
  expect(eventStartOf({ id: 1, startTime: '2026-03-07T16:00:00-03' })?.toISOString()).toBe('2026-03-07T19:00:00.000Z');
  expect(eventStartOf({ id: 1, startTime: '' })).toBeNull();
});

describe('matchesTimeFilter', () => {
  it.each(FILTER_CASES)('$name', ({ event, filter, want }) => {
    expect(matchesTimeFilter(event, filter, NOW)).toBe(want);
  });
});

describe('compareSportsEvents', () => {
  it('orders happening events first, then the nearest start, then the larger volume', () => {
    const sorted = [...SPORTS_ORDER.events].sort((a, b) => compareSportsEvents(a, b, NOW));
    expect(sorted.map((e) => e.id)).toEqual(SPORTS_ORDER.want);
  });

  it('is a consistent comparator: reflexive, antisymmetric, never NaN', () => {
    for (const a of SPORTS_ORDER.events) {
      expect(compareSportsEvents(a, a, NOW)).toBe(0);
      for (const b of SPORTS_ORDER.events) {
        const ab = compareSportsEvents(a, b, NOW);
        expect(Number.isNaN(ab)).toBe(false);
        expect(Math.sign(ab)).toBe(-Math.sign(compareSportsEvents(b, a, NOW)) || 0);
      }
    }
  });
});

describe('sortSportsEvents', () => {
  const ids = (events: readonly CatalogueEvent[]) => events.map((e) => e.id);
  const stableSort = (events: readonly CatalogueEvent[]) => [...events].sort((a, b) => compareSportsEvents(a, b, NOW));

  it("gives the comparator's order, equal events in the list's order, and leaves the list as it was", () => {
    // Each event twice, the second a copy with its own id: ties that only the list's order settles.
    const list = SPORTS_ORDER.events.flatMap((e, i) => [e, { ...e, id: `${String(e.id)}#${i}` }]).reverse();
    const before = ids(list);
    expect(ids(sortSportsEvents(list, NOW))).toEqual(ids(stableSort(list)));
    expect(ids(list)).toEqual(before);
  });

  const HOUR_AGO = new Date(NOW - 3_600_000).toISOString();
  const IN_HOUR = new Date(NOW + 3_600_000).toISOString();
  it.each<[string, Partial<CatalogueEvent>]>([
    ["the event's own start", { startTime: IN_HOUR }],
    ["the start in the catalogue's own writing", { startTime: IN_HOUR.replace('T', ' ').replace('Z', '123+00') }],
    ["a market's game start when the event has none", { markets: [{ id: 'm', gameStartTime: IN_HOUR }] }],
    ['the first market with a start', { markets: [{ id: 'm' }, { id: 'n', gameStartTime: IN_HOUR }] }],
    ["the summary's start last", { resumo: { mercados: 1, inicio: IN_HOUR } }],
    ['an unreadable start is none', { startTime: 'soon', resumo: { mercados: 1, inicio: IN_HOUR } }],
    ['no start at all', {}],
    ['a start in progress', { startTime: HOUR_AGO }],
    ['live without a start', { live: true }],
  ])('reads the start as the comparator does, memoised or not: %s', (_, fields) => {
    const fresh = (): CatalogueEvent[] => [
      { id: 'case', sport: { sport: 'epl' }, ...fields },
      { id: 'in-half-hour', sport: { sport: 'epl' }, startTime: new Date(NOW + 1_800_000).toISOString() },
      { id: 'in-two-hours', sport: { sport: 'epl' }, startTime: new Date(NOW + 7_200_000).toISOString() },
      { id: 'in-progress', sport: { sport: 'epl' }, startTime: new Date(NOW - 1_800_000).toISOString(), volume: 1 },
    ];
    const want = ids(stableSort(fresh()));
    expect(ids(sortSportsEvents(fresh(), NOW))).toEqual(want);
    const seen = fresh();
    seen.forEach(eventStartOf);
    expect(ids(sortSportsEvents(seen, NOW))).toEqual(want);
  });
});

it('offers the time filters in their groups, labelled in the language', () => {
  expect(statusGroups().map((g) => [g.label, g.choices.map((c) => `${c.id}:${c.label}`)])).toEqual([
    [null, ['all:Qualquer data']],
    ['Jogos', ['live:🔴 Ao vivo agora', 'starts1h:Começa em 1h', 'today:Hoje', 'tomorrow:Amanhã']],
    ['Mercados', ['resolvesToday:Resolve hoje', 'resolvesWeek:Resolve nesta semana']],
  ]);
  expect(statusGroups(TEXTS_EN)[1].label).toBe('Games');
});
