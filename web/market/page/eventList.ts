/**
 * The markets page's event list: the merge rule, the publication order, the
 * catalogue API's listing queries and the loader that runs the vendor's feed
 * first and those queries when the feed did not serve everything.
 */
import { gammaPaths } from '@app/apiPaths';
import { parseCatalogueEvents, type CatalogueEvent, type CatalogueOutcome } from '../catalogue';

const idKey = (e: CatalogueEvent): string | null => (e.id === undefined || e.id === null || e.id === '' ? null : String(e.id));

/**
 * Merges a batch into the held events (keyed by id as text, first-seen order).
 * Events without an id are dropped; a held event is replaced only by a live
 * copy when it is not live itself. Returns whether anything changed.
 */
export function mergeEvents(held: Map<string, CatalogueEvent>, batch: readonly CatalogueEvent[]): boolean {
  let changed = false;
  for (const e of batch) {
    const key = idKey(e);
    if (key === null) continue;
    const old = held.get(key);
    if (!old || (e.live === true && old.live !== true)) {
      held.set(key, e);
      changed = true;
    }
  }
  return changed;
}

const volumeOf = (e: CatalogueEvent) => {
  const n = Number(e.volume);
  return Number.isFinite(n) ? n : 0;
};

/**
 * Takes a refresh's events into the held ones: each listed event's new state
 * replaces the held one (new events join at the end) and, when the refresh
 * listed everything (`complete`), events it no longer lists leave. Returns
 * whether anything changed.
 */
export function takeRefresh(held: Map<string, CatalogueEvent>, fresh: ReadonlyMap<string, CatalogueEvent>, complete: boolean) {
  let changed = false;
  if (complete) {
    for (const key of [...held.keys()]) {
      if (fresh.has(key)) continue;
      held.delete(key);
      changed = true;
    }
  }
  for (const [key, e] of fresh) {
    const old = held.get(key);
    if (old && JSON.stringify(old) === JSON.stringify(e)) continue;
    held.set(key, e);
    changed = true;
  }
  return changed;
}

/** Live first, then by volume descending; otherwise the held order. */
export function publicationOrder(events: Iterable<CatalogueEvent>): CatalogueEvent[] {
  return [...events].sort((a, b) => Number(b.live === true) - Number(a.live === true) || volumeOf(b) - volumeOf(a));
}

const FIVE_MINUTES = 300_000;
const HOUR = 3_600_000;

const iso = (ms: number) => new Date(ms).toISOString();

/** Local midnight `days` days after the local day of `now`. */
function localMidnight(now: number, days: number): number {
  const d = new Date(now);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + days).getTime();
}

/** The 24 listing queries of the catalogue API at a time, in their fixed order. */
export function listingQueries(now: number): string[] {
  const base = { active: true, closed: false, limit: 100 };
  const q = (extra: Record<string, string | number | boolean>) => gammaPaths.events({ ...base, ...extra });
  const t = Math.floor(now / FIVE_MINUTES) * FIVE_MINUTES;
  const sportsByStart = (offset: number, min: string, max: string) =>
    q({ offset, tag_slug: 'sports', order: 'startTime', ascending: true, start_time_min: min, start_time_max: max });
  const offsets = (n: number) => Array.from({ length: n }, (_, i) => i * 100);
  const byVolume = { order: 'volume24hr', ascending: false };
  return [
    q({ live: true }),
    ...offsets(12).map((o) => sportsByStart(o, iso(t - 6 * HOUR), iso(t + 6 * HOUR))),
    ...offsets(3).map((o) => sportsByStart(o, iso(localMidnight(now, 1)), iso(localMidnight(now, 2)))),
    ...offsets(2).map((o) =>
      q({ offset: o, tag_slug: 'sports', order: 'startDate', ascending: true, start_date_min: iso(t - 6 * HOUR) }),
    ),
    q({ tag_slug: 'sports', ...byVolume }),
    q({ offset: 100, tag_slug: 'sports', ...byVolume }),
    q(byVolume),
    q({ offset: 100, ...byVolume }),
    q({ tag_slug: 'politics', ...byVolume }),
    q({ tag_slug: 'crypto', ...byVolume }),
  ];
}

export interface EventListDeps {
  /** The vendor's feed in parts (`loadCentralCatalogue`). */
  loadFeed: (onPart: (events: CatalogueEvent[]) => void) => Promise<CatalogueOutcome>;
  gammaGet: (path: string) => Promise<unknown>;
  now: () => number;
  /** Schedules a call on the next animation frame; returns a canceller. */
  nextFrame: (run: () => void) => () => void;
  /** The list and the two flags, as the page shows them. */
  publish: (events: CatalogueEvent[]) => void;
  setFlags: (flags: { loading?: boolean; carregandoMais?: boolean }) => void;
  /** Empties the lists after a failed load that never published. */
  clear: () => void;
}

/** Loads the event list; one load at a time, the very first one published progressively. */
export class EventListLoader {
  private readonly held = new Map<string, CatalogueEvent>();
  private running = false;
  private firstDone = false;
  private published = false;
  private pendingFrame: (() => void) | null = null;
  /** Merged changes not yet published. */
  private dirty = false;
  private stopped = false;

  constructor(private readonly deps: EventListDeps) {}

  /** The held events, as last published. */
  get size(): number {
    return this.held.size;
  }

  stop(): void {
    this.stopped = true;
    this.pendingFrame?.();
    this.pendingFrame = null;
  }

  /** Publishes the held events when they changed since the last publication: an unchanged list is no news. */
  private publishNow(): void {
    if (this.stopped || !this.dirty) return;
    this.dirty = false;
    this.published = true;
    this.deps.publish(publicationOrder(this.held.values()));
  }

  private merge(batch: readonly CatalogueEvent[], progressive: boolean, into = this.held): void {
    if (this.stopped || !mergeEvents(into, batch)) return;
    if (into !== this.held) return;
    this.dirty = true;
    if (!progressive || this.pendingFrame) return;
    this.pendingFrame = this.deps.nextFrame(() => {
      this.pendingFrame = null;
      this.publishNow();
      this.deps.setFlags({ loading: false });
    });
  }

  /** Resolves when the load has ended; a call while one runs does nothing. */
  async load(): Promise<void> {
    if (this.running || this.stopped) return;
    this.running = true;
    const progressive = !this.firstDone;
    // A refresh gathers its own list, then takes each event's new state from it.
    const into = progressive ? this.held : new Map<string, CatalogueEvent>();
    let complete = true;
    this.deps.setFlags({ loading: true, carregandoMais: true });
    try {
      const outcome = await this.deps.loadFeed((events) => this.merge(events, progressive, into));
      if (outcome.como !== 'completo') {
        console.warn('[mercados] catálogo não serviu, indo nas consultas da Gamma:', outcome);
        await Promise.all(
          listingQueries(this.deps.now()).map(async (path) => {
            let events: CatalogueEvent[] = [];
            try {
              events = parseCatalogueEvents(await this.deps.gammaGet(path)) ?? [];
            } catch {
              // a failing query is an empty answer
              complete = false;
            }
            this.merge(events, progressive, into);
          }),
        );
      }
      // Only a refresh that listed something, with no part missing, says which events are gone.
      if (into !== this.held && !this.stopped && takeRefresh(this.held, into, complete && into.size > 0)) this.dirty = true;
      this.pendingFrame?.();
      this.pendingFrame = null;
      this.publishNow();
    } catch (err) {
      console.error('Erro ao buscar eventos:', err);
      if (!this.published && !this.stopped) this.deps.clear();
    } finally {
      this.firstDone = true;
      this.running = false;
      if (!this.stopped) this.deps.setFlags({ loading: false, carregandoMais: false });
    }
  }
}
