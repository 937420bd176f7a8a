/**
 * The markets page's catalogue search and the completion of summary-only
 * events. Both wait on timers given from outside, so fake timers drive them.
 */
import { gammaPaths } from '@app/apiPaths';
import { isRecord } from '@app/guards';
import { parseCatalogueEvent, parseCatalogueEvents, type CatalogueEvent, type CatalogueMarket } from '../catalogue';

export interface Timers {
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

export const realTimers: Timers = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

export const SEARCH_DELAY_MS = 350;
export const SEARCH_MIN_CHARS = 3;
const SEARCH_MAX_EVENTS = 20;

/** The ids the catalogue's search answer names: open events with an id, at most 20. */
function searchIds(answer: unknown): string[] {
  if (!isRecord(answer) || !Array.isArray(answer.events)) return [];
  const ids: string[] = [];
  for (const raw of answer.events) {
    const e = parseCatalogueEvent(raw);
    if (!e || e.closed === true || e.id === '' || e.id === undefined) continue;
    ids.push(String(e.id));
    if (ids.length === SEARCH_MAX_EVENTS) break;
  }
  return ids;
}

/** Search as the trader types: a newer text cancels the pending search and drops the answers of older ones. */
export class CatalogueSearch {
  private handle: unknown = null;
  private generation = 0;

  constructor(
    private readonly gammaGet: (path: string) => Promise<unknown>,
    private readonly onResults: (events: CatalogueEvent[]) => void,
    private readonly timers: Timers = realTimers,
  ) {}

  change(text: string): void {
    const generation = ++this.generation;
    if (this.handle !== null) this.timers.clearTimeout(this.handle);
    this.handle = null;
    const q = text.trim();
    if (q.length < SEARCH_MIN_CHARS) {
      this.onResults([]);
      return;
    }
    this.handle = this.timers.setTimeout(() => {
      this.handle = null;
      void this.run(q, generation);
    }, SEARCH_DELAY_MS);
  }

  stop(): void {
    this.generation++;
    if (this.handle !== null) this.timers.clearTimeout(this.handle);
    this.handle = null;
  }

  private async run(q: string, generation: number): Promise<void> {
    let results: CatalogueEvent[] = [];
    try {
      const ids = searchIds(await this.gammaGet(gammaPaths.publicSearch({ q, limit_per_type: 10, events_status: 'active' })));
      if (generation !== this.generation) return;
      if (ids.length) results = parseCatalogueEvents(await this.gammaGet(gammaPaths.eventsByIds(ids))) ?? [];
    } catch {
      results = [];
    }
    if (generation === this.generation) this.onResults(results);
  }
}

export type SummaryState = 'carregando' | 'erro';

export const SUMMARY_RETRY_MS = 60_000;
export const SUMMARY_QUEUE_MS = 30;
export const SUMMARY_CHUNK = 10;

export interface SummaryView {
  loaded: ReadonlyMap<string, CatalogueMarket[]>;
  states: ReadonlyMap<string, SummaryState>;
}

/** Fetches the markets of summary-only events in chunks, at most once a minute per event unless it failed. */
export class SummaryLoader {
  private readonly stamps = new Map<string, number>();
  private readonly queue: string[] = [];
  private handle: unknown = null;
  private loaded = new Map<string, CatalogueMarket[]>();
  private states = new Map<string, SummaryState>();
  private stopped = false;

  constructor(
    private readonly gammaGet: (path: string) => Promise<unknown>,
    private readonly now: () => number,
    private readonly onChange: (view: SummaryView) => void,
    private readonly timers: Timers = realTimers,
  ) {}

  get view(): SummaryView {
    return { loaded: this.loaded, states: this.states };
  }

  request(ids: readonly string[]): void {
    if (this.stopped) return;
    const at = this.now();
    for (const id of ids) {
      const stamp = this.stamps.get(id);
      if (stamp !== undefined && at - stamp < SUMMARY_RETRY_MS) continue;
      this.stamps.set(id, at);
      this.queue.push(id);
    }
    if (this.queue.length && this.handle === null) {
      this.handle = this.timers.setTimeout(() => {
        this.handle = null;
        this.flush();
      }, SUMMARY_QUEUE_MS);
    }
  }

  stop(): void {
    this.stopped = true;
    if (this.handle !== null) this.timers.clearTimeout(this.handle);
    this.handle = null;
  }

  private emit(): void {
    if (!this.stopped) this.onChange(this.view);
  }

  private setStates(ids: readonly string[], state: SummaryState | null): void {
    this.states = new Map(this.states);
    for (const id of ids) {
      if (state) this.states.set(id, state);
      else this.states.delete(id);
    }
  }

  private flush(): void {
    const taken = this.queue.splice(0);
    for (let i = 0; i < taken.length; i += SUMMARY_CHUNK) void this.loadChunk(taken.slice(i, i + SUMMARY_CHUNK));
  }

  private async loadChunk(ids: string[]): Promise<void> {
    this.setStates(ids, 'carregando');
    this.emit();
    try {
      const events = parseCatalogueEvents(await this.gammaGet(gammaPaths.eventsByIds(ids, { limit: ids.length })));
      if (!events) throw new Error('resumos: resposta não é lista');
      const byId = new Map(events.map((e) => [String(e.id), e]));
      this.loaded = new Map(this.loaded);
      for (const id of ids) this.loaded.set(id, byId.get(id)?.markets ?? []);
      this.setStates(ids, null);
    } catch {
      for (const id of ids) this.stamps.delete(id);
      this.setStates(ids, 'erro');
    }
    this.emit();
  }
}
