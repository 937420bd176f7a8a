import { afterEach, describe, expect, it } from 'vitest';
import { setLang, TEXTS_EN } from '@app/texts';
import { compareSportsEvents, eventStartOf, eventTimeStatus, matchesTimeFilter, statusGroups } from './timeStatus';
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

it('offers the time filters in their groups, labelled in the language', () => {
  expect(statusGroups().map((g) => [g.label, g.choices.map((c) => `${c.id}:${c.label}`)])).toEqual([
    [null, ['all:Qualquer data']],
    ['Jogos', ['live:🔴 Ao vivo agora', 'starts1h:Começa em 1h', 'today:Hoje', 'tomorrow:Amanhã']],
    ['Mercados', ['resolvesToday:Resolve hoje', 'resolvesWeek:Resolve nesta semana']],
  ]);
  expect(statusGroups(TEXTS_EN)[1].label).toBe('Games');
});
