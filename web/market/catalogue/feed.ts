/**
 * The vendor's catalogue feed: the open events in parts, part 0 first (it
 * names the number of parts and the generation), then the others side by
 * side. Each part is remembered with its ETag so that an unchanged part
 * costs a 304.
 */
import { centralPaths } from '@app/apiPaths';
import { TimeoutError } from '@app/fetchWithTimeout';
import { errorText } from '@app/guards';
import { currentApiBase } from '@app/serverChoice';
import { parseCatalogueEvents } from './parse';
import type { CatalogueEvent, CatalogueOutcome, CataloguePart } from './types';

export interface FeedTimeouts {
  /** Until the answer's headers have arrived. */
  headersMs: number;
  /** For the whole answer, body included. */
  totalMs: number;
}

export const FEED_TIMEOUTS: FeedTimeouts = { headersMs: 15_000, totalMs: 60_000 };

/** After part 0 fails, the feed is left alone this long. */
export const FEED_PAUSE_MS = 300_000;

// Window-wide: the remembered parts by number, and the pause after a failure.
const remembered = new Map<number, { etag: string; eventos: CatalogueEvent[] }>();
let pausedUntil = 0;

async function requestPart(parte: number, geracao: string | null, at: number, timeouts: FeedTimeouts): Promise<CataloguePart> {
  const query: Record<string, string | number> = { fuso: new Date(at).getTimezoneOffset(), parte };
  if (geracao !== null) query.geracao = geracao;
  const url = currentApiBase() + centralPaths.gammaCatalogue(query);
  const known = remembered.get(parte);
  const headers: Record<string, string> = known ? { 'If-None-Match': known.etag } : {};

  // Two aborts on setTimeout so that fake timers drive them: one until the headers, one for everything.
  const controller = new AbortController();
  const headersTimer = setTimeout(() => controller.abort(new TimeoutError(timeouts.headersMs)), timeouts.headersMs);
  const totalTimer = setTimeout(() => controller.abort(new TimeoutError(timeouts.totalMs)), timeouts.totalMs);
  try {
    // fetch itself, not the central helper: a 304 must reach this code.
    const res = await fetch(url, { cache: 'no-store', headers, signal: controller.signal });
    clearTimeout(headersTimer);
    const partes = Number(res.headers.get('X-Catalogo-Partes') ?? NaN);
    const gen = res.headers.get('X-Catalogo-Geracao') ?? '';
    const etag = res.headers.get('ETag');
    if (res.status === 304 && known) {
      if (!Number.isInteger(partes) || partes < 1) throw new Error('catalogo sem X-Catalogo-Partes');
      if (etag) known.etag = etag;
      return { eventos: known.eventos, partes, geracao: gen, naoMudou: true };
    }
    if (!res.ok) throw new Error(`catalogo ${res.status}`);
    if (!Number.isInteger(partes) || partes < 1) throw new Error('catalogo sem X-Catalogo-Partes');
    const body = await res.text();
    let eventos: CatalogueEvent[] | null = null;
    try {
      eventos = parseCatalogueEvents(JSON.parse(body));
    } catch {
      eventos = null;
    }
    if (!eventos) throw new Error('catalogo não é lista');
    if (etag) remembered.set(parte, { etag, eventos });
    return { eventos, partes, geracao: gen, naoMudou: false };
  } catch (err) {
    if (controller.signal.aborted) throw controller.signal.reason;
    throw err;
  } finally {
    clearTimeout(headersTimer);
    clearTimeout(totalTimer);
  }
}

/**
 * Loads every part of the feed, handing each part's events to `onPart` as it
 * arrives. `clock` gives the time in milliseconds (the pause is measured on it).
 */
export async function loadCentralCatalogue(
  onPart: (eventos: CatalogueEvent[], part: CataloguePart, parte: number) => void,
  clock: () => number = Date.now,
  timeouts: FeedTimeouts = FEED_TIMEOUTS,
): Promise<CatalogueOutcome> {
  const started = clock();
  if (started < pausedUntil) return { como: 'indisponivel', motivo: 'pausado após falha' };

  let first: CataloguePart;
  try {
    first = await requestPart(0, null, started, timeouts);
  } catch (err) {
    pausedUntil = clock() + FEED_PAUSE_MS;
    return { como: 'indisponivel', motivo: errorText(err) };
  }
  onPart(first.eventos, first, 0);

  const { partes, geracao } = first;
  let naoMudaram = first.naoMudou ? 1 : 0;
  let falharam = 0;
  const rest = Array.from({ length: partes - 1 }, (_, i) => i + 1);
  await Promise.all(
    rest.map(async (parte) => {
      for (let attempt = 1; attempt <= 2; attempt++) {
        try {
          const part = await requestPart(parte, geracao, clock(), timeouts);
          if (part.naoMudou) naoMudaram++;
          onPart(part.eventos, part, parte);
          return;
        } catch {
          // one more try; a second failure counts the part as missing
        }
      }
      falharam++;
    }),
  );
  const ms = clock() - started;
  return falharam ? { como: 'parcial', partes, falharam, ms } : { como: 'completo', partes, naoMudaram, ms };
}
