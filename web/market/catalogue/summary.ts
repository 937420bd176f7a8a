/**
 * Summary-only events: the vendor's feed may send an event with a `resumo`
 * (its number of markets, a search text, start and money) instead of its
 * markets, which are fetched when the trader opens the game.
 */
import { moneyOf } from './money';
import type { CatalogueEvent, CatalogueMarket, GameGroup, Money } from './types';

export function isSummaryOnly(event: CatalogueEvent): boolean {
  const noMarkets = !Array.isArray(event.markets) || event.markets.length === 0;
  return noMarkets && event.resumo != null && typeof event.resumo.mercados === 'number';
}

/** The ids, as texts, of the summary-only events of the list. */
export function summaryOnlyIds(events: readonly CatalogueEvent[]): string[] {
  return events.filter(isSummaryOnly).map((e) => String(e.id));
}

/** How many markets the summary-only events of the list announce. */
export function summaryMarketCount(events: readonly CatalogueEvent[]): number {
  return events.filter(isSummaryOnly).reduce((sum, e) => sum + e.resumo!.mercados, 0);
}

/** Whether a summary-only event's search text holds the query (both lower-cased). */
export function summaryMatches(event: CatalogueEvent, query: string): boolean {
  const text = event.resumo?.busca;
  return typeof text === 'string' && text.toLowerCase().includes(query.toLowerCase());
}

/**
 * Gives each event whose id (as text) is in `loaded` that market list and
 * drops its summary. The same list object comes back when no event changed,
 * so that a view keyed on it does not redraw.
 */
export function attachMarkets(events: CatalogueEvent[], loaded: ReadonlyMap<string, CatalogueMarket[]>): CatalogueEvent[] {
  let changed = false;
  const next = events.map((e) => {
    const markets = loaded.get(String(e.id));
    if (!markets || (e.markets === markets && e.resumo == null)) return e;
    changed = true;
    return { ...e, markets, resumo: null };
  });
  return changed ? next : events;
}

/** A game's money: its events' markets (each market id once) and the summaries of its summary-only events. */
export function gameMoney(group: GameGroup): Money {
  const seen = new Set<string>();
  const records: { volume?: unknown; liquidity?: unknown }[] = [];
  for (const e of group.events) {
    for (const m of e.markets ?? []) {
      if (m.id !== undefined && m.id !== '') {
        const key = String(m.id);
        if (seen.has(key)) continue;
        seen.add(key);
      }
      records.push(m);
    }
    if (isSummaryOnly(e)) records.push(e.resumo!);
  }
  return moneyOf(records);
}
