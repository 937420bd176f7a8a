import { centralPaths, gammaPaths } from '@app/apiPaths';
import { dataRoute } from '@app/dataRoute';
import { GAMMA_API_URL } from '@app/endpoints';
import { requestJson } from '@app/requestJson';
import { currentApiBase } from '@app/serverChoice';
import { currentTexts } from '@app/texts';
import { noteMarketVersion } from '@account/marketVersionHints';
import { groupEventsByGame } from './games';
import { eventToMarkets, tokenIdsOf } from './markets';
import { parseCatalogueEvent, parseCatalogueEvents } from './parse';
import type { CatalogueEvent, EventMarkets } from './types';

/**
 * A GET on the catalogue API: straight to its host on the direct route, or
 * through the vendor's mirror of it on the indirect one. The route is read on
 * every call. A plain GET (no content type) so that no preflight is needed.
 */
export async function gammaGet(path: string): Promise<unknown> {
  const url = dataRoute() === 'indirect' ? currentApiBase() + centralPaths.gamma(path) : GAMMA_API_URL + path;
  const { data } = await requestJson(
    url,
    {},
    {
      // Callers read the answer through their own parsers.
      parse: (value) => value,
      fail: (f) =>
        f.kind === 'status' ? new Error(`gamma ${f.status}`) : f.cause instanceof Error ? f.cause : new Error(f.message),
    },
  );
  return data;
}

function firstEvent(answer: unknown): CatalogueEvent | null {
  if (Array.isArray(answer)) return answer.length ? parseCatalogueEvent(answer[0]) : null;
  return parseCatalogueEvent(answer);
}

/** Tells signing the version each market record names for its tokens (the exchange's own record names none). */
function noteCatalogueVersions(events: readonly CatalogueEvent[]): void {
  for (const e of events) {
    for (const m of e.markets ?? []) {
      for (const token of tokenIdsOf(m)) noteMarketVersion(token, 'catalogo', m.version, m.conditionId);
    }
  }
}

async function loadUncached(eventId: string): Promise<EventMarkets> {
  const event = firstEvent(await gammaGet(gammaPaths.events({ id: eventId })));
  if (!event) throw new Error(currentTexts().ladder.eventoNaoEncontrado);
  let events: CatalogueEvent[] = [event];
  const gameId = event.gameId ?? event.game_id;
  if (gameId !== undefined && gameId !== '') {
    try {
      const siblings = parseCatalogueEvents(await gammaGet(gammaPaths.events({ limit: 100, game_id: gameId })));
      if (siblings?.length) events = siblings;
    } catch {
      // the siblings are a bonus: the event alone still opens
    }
  }
  noteCatalogueVersions(events);
  const own = String(event.id);
  const fallbackKey = (event.slug ?? '').trim() || own;
  const group = groupEventsByGame(events).find((g) => g.events.some((e) => String(e.id) === own)) ?? {
    key: fallbackKey,
    main: event,
    events,
  };
  return {
    mainTitle: group.main.title ?? event.title ?? '',
    gameKey: group.key || fallbackKey,
    items: group.events.flatMap((e) => eventToMarkets(e).map((m) => ({ m, ownerId: String(e.id) }))),
  };
}

// For the window's life; a failed load leaves so that the next call asks again.
const eventMarketsCache = new Map<string, Promise<EventMarkets>>();

/** The markets of an event's whole game, for a ladder window's menus and line arrows. */
export function loadEventMarkets(eventId: string | number): Promise<EventMarkets> {
  const key = String(eventId);
  const cached = eventMarketsCache.get(key);
  if (cached) return cached;
  const loading = loadUncached(key);
  eventMarketsCache.set(key, loading);
  loading.catch(() => {
    if (eventMarketsCache.get(key) === loading) eventMarketsCache.delete(key);
  });
  return loading;
}
