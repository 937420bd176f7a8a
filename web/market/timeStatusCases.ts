/**
 * One table of event time cases, run by the unit tests and again inside
 * Chromium (date and weekday writing come from each engine's Intl data).
 * Every case is read at NOW in the zone TIME_ZONE, which has a
 * daylight-saving change the day after NOW.
 */
import type { CatalogueEvent } from './catalogue';
import type { TimeFilter } from './timeStatus';

export const TIME_ZONE = 'America/New_York';

/** Saturday 7 March 2026, 10:00 in New York (EST); clocks go forward at 02:00 on the 8th. */
export const NOW = Date.parse('2026-03-07T15:00:00Z');

const MIN = 60_000;
const at = (minutes: number) => new Date(NOW + minutes * MIN).toISOString();

const game = (startTime: string | undefined, extra: Partial<CatalogueEvent> = {}): CatalogueEvent => ({
  id: 1,
  sport: { sport: 'epl' },
  ...(startTime === undefined ? {} : { startTime }),
  ...extra,
});
const question = (endDate: string | undefined, extra: Partial<CatalogueEvent> = {}): CatalogueEvent => ({
  id: 2,
  ...(endDate === undefined ? {} : { endDate }),
  ...extra,
});

export interface StatusCase {
  name: string;
  lang: 'pt' | 'en';
  event: CatalogueEvent;
  /** The status text, with " (live)" when the status is live; null for none. */
  want: string | null;
}

export const STATUS_CASES: StatusCase[] = [
  { name: 'flagged live an hour after the start', lang: 'pt', event: game(at(-60), { live: true }), want: 'Ao Vivo 🔴 (live)' },
  { name: 'flagged live without a start', lang: 'pt', event: question(undefined, { live: true }), want: 'Ao Vivo 🔴 (live)' },
  {
    name: 'flagged live 30 minutes before the start',
    lang: 'pt',
    event: game(at(30), { live: true }),
    want: 'Ao Vivo 🔴 (live)',
  },
  {
    name: 'flagged live 31 minutes before the start is not yet live',
    lang: 'pt',
    event: game(at(31), { live: true }),
    want: 'Começa em 31min',
  },
  {
    name: 'flagged live but closed',
    lang: 'pt',
    event: game(at(-60), { live: true, closed: true, sport: { sport: 'atp' } }),
    want: 'Começou 09:00',
  },
  {
    name: 'flagged live 9 h ago, nfl: not live, not in progress',
    lang: 'pt',
    event: game(at(-540), { live: true, sport: { sport: 'nfl' } }),
    want: 'Começou 01:00',
  },
  {
    name: 'atp started 5 h ago, not flagged: in progress',
    lang: 'pt',
    event: game(at(-300), { sport: { sport: 'ATP' } }),
    want: 'Em andamento (live)',
  },
  {
    name: 'mlb started 5 h ago: in progress',
    lang: 'pt',
    event: game(at(-300), { sport: { sport: 'mlb' } }),
    want: 'Em andamento (live)',
  },
  {
    name: 'nfl started 4.5 h ago: in progress',
    lang: 'pt',
    event: game(at(-270), { sport: { sport: 'nfl' } }),
    want: 'Em andamento (live)',
  },
  {
    name: 'cricket started 8 h ago: in progress',
    lang: 'pt',
    event: game(at(-480), { sport: { sport: 'cricket-ipl' } }),
    want: 'Em andamento (live)',
  },
  { name: 'epl started 3.5 h ago: in progress', lang: 'pt', event: game(at(-210)), want: 'Em andamento (live)' },
  { name: 'epl started 3.6 h ago: started today', lang: 'pt', event: game(at(-216)), want: 'Começou 06:24' },
  { name: 'ended', lang: 'pt', event: game(at(-10), { ended: true, live: true }), want: 'Aguardando Resultado' },
  { name: 'started yesterday', lang: 'pt', event: game('2026-03-07T04:00:00Z'), want: 'Começou ontem 23:00' },
  { name: 'started three days ago', lang: 'pt', event: game('2026-03-05T01:00:00Z'), want: 'Começou qua 20:00' },
  { name: 'a start exactly now is not in the past', lang: 'pt', event: game(at(0)), want: 'Começando' },
  { name: 'a kick-off in one minute', lang: 'pt', event: game(at(1)), want: 'Começando' },
  { name: 'a kick-off in 1.5 minutes, rounded for the text', lang: 'pt', event: game(at(1.5)), want: 'Começa em 2min' },
  { name: 'a kick-off in 45 minutes', lang: 'pt', event: game(at(45)), want: 'Começa em 45min' },
  { name: 'a kick-off in 90 minutes', lang: 'pt', event: game(at(90)), want: 'Começa em 90min' },
  { name: 'a kick-off 90.4 minutes away is not within 90', lang: 'pt', event: game(at(90.4)), want: 'Hoje 11:30' },
  {
    name: 'a start text with a blank, a two-digit offset and six fraction digits',
    lang: 'pt',
    event: game('2026-03-07 16:00:00.123456+00'),
    want: 'Começa em 60min',
  },
  {
    name: 'the start from the first market with a readable one',
    lang: 'pt',
    event: game(undefined, { markets: [{ gameStartTime: 'soon' }, { gameStartTime: at(20) }] }),
    want: 'Começa em 20min',
  },
  {
    name: 'the start from the summary',
    lang: 'pt',
    event: game(' ', { resumo: { mercados: 3, inicio: at(25) } }),
    want: 'Começa em 25min',
  },
  { name: 'a kick-off tomorrow, across the clock change', lang: 'pt', event: game('2026-03-08T19:00:00Z'), want: 'Amanhã 15:00' },
  { name: 'a kick-off on Monday just after midnight', lang: 'pt', event: game('2026-03-09T04:10:00Z'), want: 'seg 00:10' },
  { name: 'a kick-off in six days', lang: 'pt', event: game('2026-03-13T16:00:00Z'), want: 'sex 12:00' },
  { name: 'a kick-off in seven days', lang: 'pt', event: game('2026-03-14T16:00:00Z'), want: 'Em 7 dias' },
  { name: 'a kick-off in thirty days', lang: 'pt', event: game('2026-04-06T16:00:00Z'), want: 'Em 30 dias' },
  { name: 'a kick-off in 31 days', lang: 'pt', event: game('2026-04-07T16:00:00Z'), want: 'Em 1 mês' },
  { name: 'a kick-off in 359 days', lang: 'pt', event: game('2027-03-01T16:00:00Z'), want: 'Em 11 meses' },
  { name: 'a kick-off in 360 days', lang: 'pt', event: game('2027-03-02T16:00:00Z'), want: 'Em 1 ano' },
  { name: 'a resolution passed', lang: 'pt', event: question(at(-1)), want: 'Resolvendo…' },
  { name: 'a resolution in 90 minutes', lang: 'pt', event: question(at(90)), want: 'Resolve em 90min' },
  { name: 'a resolution in 120 minutes', lang: 'pt', event: question(at(120)), want: 'Resolve em 120min' },
  { name: 'a resolution later today', lang: 'pt', event: question(at(121)), want: 'Resolve hoje 12:01' },
  { name: 'a resolution tomorrow', lang: 'pt', event: question('2026-03-08T20:00:00Z'), want: 'Resolve amanhã' },
  { name: 'a resolution on Monday', lang: 'pt', event: question('2026-03-09T16:00:00Z'), want: 'seg 12:00' },
  { name: 'a resolution in ten days', lang: 'pt', event: question('2026-03-17T16:00:00Z'), want: 'Resolve em 10 dias' },
  { name: 'a resolution in two years', lang: 'pt', event: question('2028-03-07T16:00:00Z'), want: 'Em 2 anos' },
  {
    name: 'a sport object without a start is timed by its end',
    lang: 'pt',
    event: question(at(30), { sport: { sport: 'epl' } }),
    want: 'Resolve em 30min',
  },
  { name: 'neither a start nor an end', lang: 'pt', event: question(undefined, { startDate: at(30) }), want: null },
  { name: 'an unreadable end', lang: 'pt', event: question('tomorrow'), want: null },
  { name: 'a kick-off in 45 minutes, in English', lang: 'en', event: game(at(45)), want: 'Starts in 45min' },
  { name: 'a kick-off on Monday, in English', lang: 'en', event: game('2026-03-09T16:05:00Z'), want: 'Mon 12:05 PM' },
  { name: 'started yesterday, in English', lang: 'en', event: game('2026-03-07T04:00:00Z'), want: 'Started yesterday 11:00 PM' },
];

export interface FilterCase {
  name: string;
  filter: TimeFilter | string;
  event: CatalogueEvent;
  want: boolean;
}

// Local times around NOW: today ends at 2026-03-08T05:00Z; tomorrow (23 hours long) at 2026-03-09T04:00Z.
export const FILTER_CASES: FilterCase[] = [
  { name: 'all lets anything through', filter: 'all', event: question(undefined), want: true },
  { name: 'an unknown filter lets anything through', filter: 'soon', event: question(undefined), want: true },
  { name: 'live: flagged live', filter: 'live', event: game(at(-20), { live: true }), want: true },
  { name: 'live: in progress', filter: 'live', event: game(at(-20)), want: true },
  { name: 'live: not started', filter: 'live', event: game(at(20)), want: false },
  { name: 'starts1h: now', filter: 'starts1h', event: game(at(0)), want: true },
  { name: 'starts1h: in 60 minutes', filter: 'starts1h', event: game(at(60)), want: true },
  { name: 'starts1h: a second past 60 minutes', filter: 'starts1h', event: game(at(60 + 1 / 60)), want: false },
  { name: 'starts1h: a second ago', filter: 'starts1h', event: game(at(-1 / 60)), want: false },
  { name: 'starts1h: not a sport event', filter: 'starts1h', event: question(at(30)), want: false },
  { name: 'today: in 45 minutes', filter: 'today', event: game(at(45)), want: true },
  { name: 'today: a minute before local midnight', filter: 'today', event: game('2026-03-08T04:59:00Z'), want: true },
  { name: 'today: at local midnight', filter: 'today', event: game('2026-03-08T05:00:00Z'), want: false },
  { name: 'today: live', filter: 'today', event: game(at(-120), { live: true }), want: true },
  { name: 'today: ended earlier today', filter: 'today', event: game(at(-300), { ended: true }), want: false },
  { name: 'today: closed', filter: 'today', event: game(at(45), { closed: true }), want: false },
  { name: 'today: not a sport event', filter: 'today', event: question(at(45)), want: false },
  { name: 'tomorrow: at local midnight', filter: 'tomorrow', event: game('2026-03-08T05:00:00Z'), want: true },
  { name: 'tomorrow: late on the 23-hour day', filter: 'tomorrow', event: game('2026-03-09T03:59:00Z'), want: true },
  { name: 'tomorrow: just after the next local midnight', filter: 'tomorrow', event: game('2026-03-09T04:10:00Z'), want: false },
  { name: 'tomorrow: ended', filter: 'tomorrow', event: game('2026-03-08T19:00:00Z', { ended: true }), want: false },
  { name: 'resolvesToday: in 90 minutes', filter: 'resolvesToday', event: question(at(90)), want: true },
  { name: 'resolvesToday: exactly now', filter: 'resolvesToday', event: question(at(0)), want: true },
  { name: 'resolvesToday: a minute ago', filter: 'resolvesToday', event: question(at(-1)), want: false },
  { name: 'resolvesToday: at local midnight', filter: 'resolvesToday', event: question('2026-03-08T05:00:00Z'), want: false },
  { name: 'resolvesToday: a sport event', filter: 'resolvesToday', event: game(at(10), { endDate: at(90) }), want: false },
  { name: 'resolvesToday: no end', filter: 'resolvesToday', event: question(undefined), want: false },
  { name: 'resolvesWeek: seven days on, late', filter: 'resolvesWeek', event: question('2026-03-15T03:30:00Z'), want: true },
  { name: 'resolvesWeek: eight days on', filter: 'resolvesWeek', event: question('2026-03-15T04:30:00Z'), want: false },
];

export const SPORTS_ORDER: { events: CatalogueEvent[]; want: (string | number)[] } = {
  events: [
    game(undefined, { id: 'none-big', volume: 90 }),
    game(at(180), { id: '3h' }),
    game(at(-300), { id: 'past', volume: 500 }),
    game(at(60), { id: '1h-small', volume: 5 }),
    game(at(-20), { id: 'in-progress', volume: 1 }),
    game(undefined, { id: 'none-small' }),
    game(at(60), { id: '1h-big', volume: 10 }),
    game(at(-60), { id: 'live', live: true, volume: 2 }),
  ],
  want: ['live', 'in-progress', '1h-big', '1h-small', '3h', 'past', 'none-big', 'none-small'],
};
