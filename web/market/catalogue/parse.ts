/**
 * Catalogue answers become typed records here. Each field the interface reads
 * is kept when it has the expected type and dropped otherwise; everything
 * else is left behind.
 */
import { isRecord } from '@app/guards';
import type { CatalogueEvent, CatalogueMarket, CatalogueSummary, ListField, Numeric } from './types';

type Rec = Record<string, unknown>;

const text = (v: unknown): string | undefined => (typeof v === 'string' ? v : undefined);
const bool = (v: unknown): boolean | undefined => (typeof v === 'boolean' ? v : undefined);
const id = (v: unknown): string | number | undefined => (typeof v === 'string' || typeof v === 'number' ? v : undefined);
const numeric = (v: unknown): Numeric | undefined =>
  typeof v === 'string' || (typeof v === 'number' && Number.isFinite(v)) ? v : undefined;
const list = (v: unknown): ListField | undefined => (typeof v === 'string' || Array.isArray(v) ? v : undefined);

/** Copies the defined values only, so that a record has no keys for absent fields. */
function defined<T extends object>(r: T): T {
  for (const k of Object.keys(r) as (keyof T)[]) if (r[k] === undefined) delete r[k];
  return r;
}

function objects<T>(v: unknown, read: (r: Rec) => T): T[] | undefined {
  if (!Array.isArray(v)) return undefined;
  return v.filter(isRecord).map(read);
}

export function parseCatalogueMarket(v: unknown): CatalogueMarket | null {
  if (!isRecord(v)) return null;
  return defined<CatalogueMarket>({
    id: id(v.id),
    question: text(v.question),
    groupItemTitle: text(v.groupItemTitle),
    outcomes: list(v.outcomes),
    outcomePrices: list(v.outcomePrices),
    clobTokenIds: list(v.clobTokenIds),
    positionIds: list(v.positionIds),
    version: text(v.version),
    conditionId: text(v.conditionId),
    sportsMarketType: text(v.sportsMarketType),
    line: numeric(v.line),
    slug: text(v.slug),
    gameStartTime: text(v.gameStartTime),
    volume: numeric(v.volume),
    liquidity: numeric(v.liquidity),
    closed: bool(v.closed),
    acceptingOrders: bool(v.acceptingOrders),
  });
}

function parseSummary(v: unknown): CatalogueSummary | null | undefined {
  if (v === null) return null;
  if (!isRecord(v) || typeof v.mercados !== 'number' || !Number.isFinite(v.mercados)) return undefined;
  return defined<CatalogueSummary>({
    mercados: v.mercados,
    busca: text(v.busca),
    inicio: text(v.inicio),
    volume: numeric(v.volume),
    liquidity: numeric(v.liquidity),
  });
}

/** An event, or null when the value is not an object with an id. */
export function parseCatalogueEvent(v: unknown): CatalogueEvent | null {
  if (!isRecord(v)) return null;
  const eventId = id(v.id);
  if (eventId === undefined) return null;
  const markets = Array.isArray(v.markets)
    ? v.markets.map(parseCatalogueMarket).filter((m): m is CatalogueMarket => m !== null)
    : undefined;
  const sport = isRecord(v.sport) ? defined({ sport: text(v.sport.sport), image: text(v.sport.image) }) : undefined;
  return defined<CatalogueEvent>({
    id: eventId,
    title: text(v.title),
    slug: text(v.slug),
    description: text(v.description),
    markets,
    negRisk: bool(v.negRisk),
    enableNegRisk: bool(v.enableNegRisk),
    gameId: id(v.gameId),
    game_id: id(v.game_id),
    startTime: text(v.startTime),
    startDate: text(v.startDate),
    endDate: text(v.endDate),
    live: bool(v.live),
    ended: bool(v.ended),
    closed: bool(v.closed),
    volume: numeric(v.volume),
    sport,
    series: objects(v.series, (s) => defined({ title: text(s.title) })),
    tags: objects(v.tags, (t) => defined({ slug: text(t.slug), label: text(t.label) })),
    resumo: parseSummary(v.resumo),
  });
}

/** A list of events, or null when the value is not a list; elements that aren't events are left out. */
export function parseCatalogueEvents(v: unknown): CatalogueEvent[] | null {
  if (!Array.isArray(v)) return null;
  return v.map(parseCatalogueEvent).filter((e): e is CatalogueEvent => e !== null);
}
