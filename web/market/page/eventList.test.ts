import { describe, expect, it, vi } from 'vitest';
import type { CatalogueEvent, CatalogueOutcome } from '../catalogue';
import { EventListLoader, listingQueries, mergeEvents, publicationOrder, type EventListDeps } from './eventList';

const ev = (id: string | number, extra: Partial<CatalogueEvent> = {}): CatalogueEvent => ({ id, ...extra });

describe('merge rule', () => {
  it.each([
    ['not live, then live: the live copy replaces it', { live: false, title: 'a' }, { live: true, title: 'b' }, 'b'],
    ['live, then not live: the live copy stays', { live: true, title: 'a' }, { live: false, title: 'b' }, 'a'],
    ['neither live: the first copy stays', { title: 'a' }, { title: 'b' }, 'a'],
    ['both live: the first copy stays', { live: true, title: 'a' }, { live: true, title: 'b' }, 'a'],
  ])('%s', (_name, first, second, kept) => {
    const held = new Map<string, CatalogueEvent>();
    mergeEvents(held, [ev(1, first)]);
    mergeEvents(held, [ev('1', second)]);
    expect([...held.values()].map((e) => e.title)).toEqual([kept]);
  });

  it('drops events without an id', () => {
    const held = new Map<string, CatalogueEvent>();
    expect(mergeEvents(held, [{ title: 'x' } as CatalogueEvent, ev('', { title: 'y' })])).toBe(false);
    expect(held.size).toBe(0);
  });
});

it('publishes live events first, then by volume descending (texts included)', () => {
  const order = publicationOrder([
    ev('a', { volume: 5 }),
    ev('b', { volume: '50' }),
    ev('c', { live: true, volume: 1 }),
    ev('d'),
    ev('e', { live: true, volume: 9 }),
  ]).map((e) => e.id);
  expect(order).toEqual(['e', 'c', 'b', 'a', 'd']);
});

describe('listing queries', () => {
  // 14:37:42 local time in New York (the test zone), 19:37:42 UTC.
  const now = Date.UTC(2026, 2, 7, 19, 37, 42);
  const qs = listingQueries(now);
  const head = '/events?active=true&closed=false&limit=100';

  it('are 24, each starting with the open-events keys', () => {
    expect(qs).toHaveLength(24);
    for (const q of qs) expect(q.startsWith(head)).toBe(true);
  });

  it.each([
    [0, '&live=true'],
    [
      1,
      '&offset=0&tag_slug=sports&order=startTime&ascending=true&start_time_min=2026-03-07T13%3A35%3A00.000Z&start_time_max=2026-03-08T01%3A35%3A00.000Z',
    ],
    [
      12,
      '&offset=1100&tag_slug=sports&order=startTime&ascending=true&start_time_min=2026-03-07T13%3A35%3A00.000Z&start_time_max=2026-03-08T01%3A35%3A00.000Z',
    ],
    // Local midnights: 8 March is still EST (−5 h); 9 March is after the change to EDT (−4 h).
    [
      13,
      '&offset=0&tag_slug=sports&order=startTime&ascending=true&start_time_min=2026-03-08T05%3A00%3A00.000Z&start_time_max=2026-03-09T04%3A00%3A00.000Z',
    ],
    [
      15,
      '&offset=200&tag_slug=sports&order=startTime&ascending=true&start_time_min=2026-03-08T05%3A00%3A00.000Z&start_time_max=2026-03-09T04%3A00%3A00.000Z',
    ],
    [16, '&offset=0&tag_slug=sports&order=startDate&ascending=true&start_date_min=2026-03-07T13%3A35%3A00.000Z'],
    [17, '&offset=100&tag_slug=sports&order=startDate&ascending=true&start_date_min=2026-03-07T13%3A35%3A00.000Z'],
    [18, '&tag_slug=sports&order=volume24hr&ascending=false'],
    [19, '&offset=100&tag_slug=sports&order=volume24hr&ascending=false'],
    [20, '&order=volume24hr&ascending=false'],
    [21, '&offset=100&order=volume24hr&ascending=false'],
    [22, '&tag_slug=politics&order=volume24hr&ascending=false'],
    [23, '&tag_slug=crypto&order=volume24hr&ascending=false'],
  ])('query %i', (at, keys) => {
    expect(qs[at]).toBe(head + keys);
  });
});

/** A loader on hand-driven frames and a scripted feed. */
function harness(
  feed: (onPart: (events: CatalogueEvent[]) => void) => Promise<CatalogueOutcome>,
  gamma: (path: string) => Promise<unknown> = vi.fn(async () => [] as unknown),
) {
  const frames: (() => void)[] = [];
  const published: CatalogueEvent[][] = [];
  const flags: { loading?: boolean; carregandoMais?: boolean }[] = [];
  const clear = vi.fn();
  const deps: EventListDeps = {
    loadFeed: feed,
    gammaGet: gamma,
    now: () => Date.UTC(2026, 2, 7, 19, 37, 42),
    nextFrame: (run) => {
      frames.push(run);
      return () => frames.splice(frames.indexOf(run), 1);
    },
    publish: (events) => published.push(events),
    setFlags: (f) => flags.push(f),
    clear,
  };
  const runFrame = () => frames.splice(0).forEach((f) => f());
  return { loader: new EventListLoader(deps), frames, published, flags, clear, gamma, runFrame };
}

const complete: CatalogueOutcome = { como: 'completo', partes: 3, naoMudaram: 0, ms: 1 };
const partial: CatalogueOutcome = { como: 'parcial', partes: 3, falharam: 1, ms: 1 };

describe('loading', () => {
  it('publishes the first load at most once per frame, then once at the end', async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const h = harness(async (onPart) => {
      onPart([ev(1, { volume: 1 })]);
      onPart([ev(2, { volume: 2 })]);
      expect(h.frames).toHaveLength(1);
      await gate;
      onPart([ev(3, { volume: 3 })]);
      return complete;
    });
    const done = h.loader.load();
    await Promise.resolve();
    h.runFrame();
    expect(h.published.map((l) => l.map((e) => e.id))).toEqual([[2, 1]]);
    expect(h.flags.at(-1)).toEqual({ loading: false });
    release();
    await done;
    expect(h.published.map((l) => l.map((e) => e.id))).toEqual([
      [2, 1],
      [3, 2, 1],
    ]);
    expect(h.frames).toHaveLength(0);
    expect(h.flags.at(-1)).toEqual({ loading: false, carregandoMais: false });
  });

  it('publishes a later load only at its end, and an unchanged list not at all', async () => {
    let load = 0;
    const h = harness(async (onPart) => {
      load++;
      onPart([ev(1)]);
      if (load >= 2) {
        onPart([ev(2)]);
        onPart([ev(3)]);
      }
      return complete;
    });
    await h.loader.load();
    const before = h.published.length;
    await h.loader.load();
    expect(h.frames).toHaveLength(0);
    expect(h.published.length - before).toBe(1);
    await h.loader.load();
    expect(h.published.length - before).toBe(1);
  });

  it.each([
    ['completo', complete, 0],
    ['parcial', partial, 24],
    ['indisponivel', { como: 'indisponivel', motivo: 'x' }, 24],
  ] satisfies [string, CatalogueOutcome, number][])('feed %s: %i listing queries', async (_name, outcome, queries) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const h = harness(
      async () => outcome,
      vi.fn(async (path: string) => (path.includes('live=true') ? [{ id: 9 }] : Promise.reject(new Error('x')))),
    );
    await h.loader.load();
    expect(h.gamma).toHaveBeenCalledTimes(queries);
    expect((h.published.at(-1) ?? []).map((e) => e.id)).toEqual(queries ? [9] : []);
  });

  it('a refresh takes each event’s new state and drops the events it no longer lists', async () => {
    let load = 0;
    const h = harness(async (onPart) => {
      load++;
      if (load === 1) onPart([ev(1, { volume: 5, title: 'a' }), ev(2, { volume: 1 }), ev(3, { live: true })]);
      else onPart([ev(1, { volume: 9, title: 'a2', closed: true }), ev(3, { live: false, ended: true }), ev(4)]);
      return complete;
    });
    await h.loader.load();
    await h.loader.load();
    expect(h.published.at(-1)).toEqual([
      ev(1, { volume: 9, title: 'a2', closed: true }),
      ev(3, { live: false, ended: true }),
      ev(4),
    ]);
  });

  it('a refresh with a listing query failing keeps the events it did not list', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    let load = 0;
    const h = harness(
      async (onPart) => {
        load++;
        if (load === 1) {
          onPart([ev(1), ev(2, { title: 'old' })]);
          return complete;
        }
        return partial;
      },
      vi.fn(async (path: string) => (path.includes('live=true') ? [{ id: 2, title: 'new' }] : Promise.reject(new Error('x')))),
    );
    await h.loader.load();
    await h.loader.load();
    expect(h.published.at(-1)).toEqual([ev(1), ev(2, { title: 'new' })]);
  });

  it('a refresh that lists nothing drops nothing', async () => {
    let load = 0;
    const h = harness(async (onPart) => {
      if (++load === 1) onPart([ev(1)]);
      return complete;
    });
    await h.loader.load();
    await h.loader.load();
    expect(h.published).toEqual([[ev(1)]]);
  });

  it('is not re-entered while a load runs', async () => {
    let calls = 0;
    const h = harness(async () => {
      calls++;
      await new Promise((r) => setTimeout(r, 5));
      return complete;
    });
    await Promise.all([h.loader.load(), h.loader.load()]);
    expect(calls).toBe(1);
  });

  it('empties the lists when a failed load never published, and not after a publication', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const failing = harness(async () => Promise.reject(new Error('down')));
    await failing.loader.load();
    expect(failing.clear).toHaveBeenCalledTimes(1);

    let first = true;
    const later = harness(async (onPart) => {
      if (first) {
        first = false;
        onPart([ev(1)]);
        return complete;
      }
      throw new Error('down');
    });
    await later.loader.load();
    await later.loader.load();
    expect(later.clear).not.toHaveBeenCalled();
  });
});
