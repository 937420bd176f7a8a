/**
 * When an event happens, as pure functions of the event and the time: live,
 * in progress, starting soon, or when it starts or resolves; the time filters
 * of the markets list and the order of sports events.
 */
import { currentLocale, currentTexts, type Texts } from '@app/texts';
import type { CatalogueEvent } from './catalogue';
import { memoByText } from './textMemo';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;

export type TimeFilter = 'all' | 'live' | 'starts1h' | 'today' | 'tomorrow' | 'resolvesToday' | 'resolvesWeek';

export interface TimeStatus {
  text: string;
  live: boolean;
}

// Catalogue dates repeat (games start on the hour), so each text is read once.
const dateTextTime = memoByText(4096, readDateText);

/** Reads a date text as the catalogue writes it ("2025-05-01 18:00:00.123456+00"), or a date value. */
function readDate(v: unknown): Date | null {
  if (v instanceof Date) return Number.isNaN(v.getTime()) ? null : v;
  const t = readTime(v);
  return Number.isNaN(t) ? null : new Date(t);
}

/** `readDate` as milliseconds, NaN for none: a sort of thousands of events need not make a date for each. */
function readTime(v: unknown): number {
  if (v instanceof Date) return v.getTime();
  if (typeof v !== 'string') return NaN;
  return dateTextTime(v);
}

function readDateText(v: string): number {
  const text = v
    .trim()
    .replace(' ', 'T')
    .replace(/([+-]\d{2})$/, '$1:00')
    .replace(/(\.\d{3})\d+/, '$1');
  return text ? new Date(text).getTime() : NaN;
}

// Events are never changed in place, so an event's start is read once: sorting
// thousands of events asks for it on every comparison.
const starts = new WeakMap<CatalogueEvent, Date | null>();

export function eventStartOf(event: CatalogueEvent): Date | null {
  let start = starts.get(event);
  if (start === undefined) {
    start = readStart(event);
    starts.set(event, start);
  }
  return start;
}

function readStart(event: CatalogueEvent): Date | null {
  const own = readDate(event.startTime);
  if (own) return own;
  for (const m of event.markets ?? []) {
    const d = readDate(m.gameStartTime);
    if (d) return d;
  }
  return readDate(event.resumo?.inicio);
}

/** `readStart` as milliseconds, NaN for none. */
function readStartTime(event: CatalogueEvent): number {
  const own = readTime(event.startTime);
  if (!Number.isNaN(own)) return own;
  for (const m of event.markets ?? []) {
    const t = readTime(m.gameStartTime);
    if (!Number.isNaN(t)) return t;
  }
  return readTime(event.resumo?.inicio);
}

const timeOf = (d: Date | null) => (d ? d.getTime() : NaN);

const ms = (now: Date | number) => (typeof now === 'number' ? now : now.getTime());

const isSportEvent = (event: CatalogueEvent, start: Date | null): start is Date => event.sport != null && start !== null;

const DURATION_HOURS: readonly [number, readonly string[]][] = [
  [6, ['atp', 'wta', 'itf', 'wimbledon', 'tennis']],
  [5, ['mlb', 'kbo', 'npb', 'cpbl', 'lvbp', 'lidom', 'wbc']],
  [5, ['lol', 'cs', 'cs2', 'dota', 'val', 'ow', 'sc', 'r6', 'pubg', 'cod', 'mlbb', 'rl', 'lec', 'lcs', 'lpl', 'wildrift', 'hok']],
  [4.5, ['nfl', 'cfb', 'cfl']],
  [9, ['cric', 'cr']],
];

/** How long a game of the league usually lasts, by the start of its code. */
function expectedHours(event: CatalogueEvent): number {
  const code = (event.sport?.sport ?? '').toLowerCase();
  if (code) for (const [hours, prefixes] of DURATION_HOURS) if (prefixes.some((p) => code.startsWith(p))) return hours;
  return 3.5;
}

// Starts are in milliseconds here, NaN for none, so that the sports order reads them without making dates.
function liveAt(event: CatalogueEvent, start: number, nowMs: number): boolean {
  if (event.live !== true || event.ended === true || event.closed === true) return false;
  if (Number.isNaN(start)) return true;
  const since = nowMs - start;
  return since >= -30 * MINUTE && since <= 480 * MINUTE;
}

function inProgressAt(event: CatalogueEvent, start: number, nowMs: number): boolean {
  if (event.sport == null || Number.isNaN(start) || event.ended === true || event.closed === true || liveAt(event, start, nowMs))
    return false;
  const since = nowMs - start;
  // Started means strictly before now, as everywhere else here.
  return since > 0 && since <= expectedHours(event) * HOUR;
}

export function isLiveNow(event: CatalogueEvent, now: Date | number): boolean {
  return liveAt(event, timeOf(eventStartOf(event)), ms(now));
}

export function isInProgress(event: CatalogueEvent, now: Date | number): boolean {
  return inProgressAt(event, timeOf(eventStartOf(event)), ms(now));
}

/** Whole days between the local dates of two times; not milliseconds divided, which a daylight-saving day breaks. */
function calendarDays(from: number, to: number): number {
  const a = new Date(from);
  const b = new Date(to);
  return Math.round(
    (Date.UTC(b.getFullYear(), b.getMonth(), b.getDate()) - Date.UTC(a.getFullYear(), a.getMonth(), a.getDate())) / 86_400_000,
  );
}

function clockText(d: Date): string {
  return new Intl.DateTimeFormat(currentLocale(), { hour: '2-digit', minute: '2-digit' }).format(d);
}

/** "seg", "Mon": Intl writes "seg." in pt-BR. */
function weekdayText(d: Date): string {
  return new Intl.DateTimeFormat(currentLocale(), { weekday: 'short' }).format(d).replace(/\.$/, '');
}

export function eventTimeStatus(event: CatalogueEvent, now: Date | number): TimeStatus | null {
  const t = currentTexts().tempo;
  if (isLiveNow(event, now)) return { text: t.aoVivo, live: true };
  if (event.ended === true) return { text: t.aguardandoResultado, live: false };
  if (isInProgress(event, now)) return { text: t.emAndamento, live: true };

  const start = eventStartOf(event);
  const kickOff = isSportEvent(event, start);
  const when = kickOff ? start : readDate(event.endDate);
  if (!when) return null;
  const nowMs = ms(now);
  const minutes = (when.getTime() - nowMs) / MINUTE;
  const m = Math.round(minutes);
  const status = (text: string): TimeStatus => ({ text, live: false });
  const days = calendarDays(nowMs, when.getTime());
  const time = clockText(when);
  const weekdayAndTime = `${weekdayText(when)} ${time}`;

  if (minutes < 0) {
    if (!kickOff) return status(t.resolvendo);
    if (days === 0) return status(t.comecou(time));
    if (days === -1) return status(t.comecou(t.ontemAs(time)));
    return status(t.comecou(weekdayAndTime));
  }
  if (kickOff && minutes <= 90) return status(minutes <= 1 ? t.comecando : t.comecaEmMin(m));
  if (!kickOff && minutes <= 120) return status(t.resolveEmMin(m));
  if (days === 0) return status(kickOff ? t.hojeAs(time) : t.resolveHojeAs(time));
  if (days === 1) return status(kickOff ? t.amanhaAs(time) : t.resolveAmanha);
  if (days <= 6) return status(weekdayAndTime);
  if (days <= 30) return status(kickOff ? t.emDias(days) : t.resolveEmDias(days));
  const months = Math.floor(days / 30);
  if (months < 12) return status(t.emMeses(months));
  return status(t.emAnos(Math.floor(months / 12)));
}

export function matchesTimeFilter(event: CatalogueEvent, filter: TimeFilter | string, now: Date | number): boolean {
  const nowMs = ms(now);
  const start = eventStartOf(event);
  const sport = isSportEvent(event, start);
  const open = event.ended !== true && event.closed !== true;
  switch (filter) {
    case 'live':
      return isLiveNow(event, now) || isInProgress(event, now);
    case 'starts1h': {
      if (!sport) return false;
      const ahead = start.getTime() - nowMs;
      return ahead >= 0 && ahead <= HOUR;
    }
    case 'today':
      return sport && (isLiveNow(event, now) || isInProgress(event, now) || (open && calendarDays(nowMs, start.getTime()) === 0));
    case 'tomorrow':
      return sport && open && calendarDays(nowMs, start.getTime()) === 1;
    case 'resolvesToday':
    case 'resolvesWeek': {
      const end = readDate(event.endDate);
      if (sport || !end || end.getTime() < nowMs) return false;
      const days = calendarDays(nowMs, end.getTime());
      return filter === 'resolvesToday' ? days === 0 : days <= 7;
    }
    default:
      return true;
  }
}

/** Hours until the start; events already started, or without a start, are infinitely far. */
function hoursAhead(start: number, nowMs: number): number {
  if (Number.isNaN(start) || start < nowMs) return Infinity;
  return (start - nowMs) / HOUR;
}

const volumeOf = (e: CatalogueEvent) => {
  const v = Number(e.volume ?? 0);
  return Number.isFinite(v) ? v : 0;
};

/** The sports order's keys of a list of events, one place per event. */
interface SportsOrderKeys {
  happening: Uint8Array;
  hours: Float64Array;
  volume: Float64Array;
}

function sportsOrderKeys(n: number): SportsOrderKeys {
  return { happening: new Uint8Array(n), hours: new Float64Array(n), volume: new Float64Array(n) };
}

function setSportsOrderKey(keys: SportsOrderKeys, i: number, e: CatalogueEvent, start: number, nowMs: number): void {
  keys.happening[i] = liveAt(e, start, nowMs) || inProgressAt(e, start, nowMs) ? 1 : 0;
  keys.hours[i] = hoursAhead(start, nowMs);
  keys.volume[i] = volumeOf(e);
}

function compareSportsKeys({ happening, hours, volume }: SportsOrderKeys, a: number, b: number): number {
  if (happening[a] !== happening[b]) return happening[a] ? -1 : 1;
  // Two infinities are equal here: subtracting them would give NaN.
  if (hours[a] !== hours[b]) return hours[a] < hours[b] ? -1 : 1;
  return volume[b] - volume[a];
}

/** Live or in progress first, then the nearest start, then the larger volume. */
export function compareSportsEvents(a: CatalogueEvent, b: CatalogueEvent, now: Date | number): number {
  const nowMs = ms(now);
  const keys = sportsOrderKeys(2);
  setSportsOrderKey(keys, 0, a, timeOf(eventStartOf(a)), nowMs);
  setSportsOrderKey(keys, 1, b, timeOf(eventStartOf(b)), nowMs);
  return compareSportsKeys(keys, 0, 1);
}

/** A new list in the order of `compareSportsEvents`, each event's key read once rather than on every comparison. */
export function sortSportsEvents(events: readonly CatalogueEvent[], now: Date | number): CatalogueEvent[] {
  const nowMs = ms(now);
  const n = events.length;
  const keys = sportsOrderKeys(n);
  const order: number[] = [];
  for (let i = 0; i < n; i++) {
    const e = events[i];
    // A start read before is reused; a fresh catalogue's starts are read without filling the memo for events never shown.
    const known = starts.get(e);
    setSportsOrderKey(keys, i, e, known ? known.getTime() : readStartTime(e), nowMs);
    order.push(i);
  }
  // Equal keys keep the list's order, as the stable sort of the events themselves does.
  order.sort((a, b) => compareSportsKeys(keys, a, b) || a - b);
  const out: CatalogueEvent[] = [];
  for (let i = 0; i < n; i++) out.push(events[order[i]]);
  return out;
}

export interface TimeFilterChoice {
  id: TimeFilter;
  label: string;
}

export interface TimeFilterGroup {
  /** Null for the choice that stands outside the groups ("any date"). */
  label: string | null;
  choices: TimeFilterChoice[];
}

/** The time filter's choices for the view, in their groups. */
export function statusGroups(texts: Texts = currentTexts()): TimeFilterGroup[] {
  const f = texts.tempo.filtros;
  const choices = (ids: Exclude<TimeFilter, 'all'>[]) => ids.map((id) => ({ id, label: f[id] }));
  return [
    { label: null, choices: [{ id: 'all', label: f.qualquerData }] },
    { label: f.grupoJogos, choices: choices(['live', 'starts1h', 'today', 'tomorrow']) },
    { label: f.grupoMercados, choices: choices(['resolvesToday', 'resolvesWeek']) },
  ];
}
