import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogueEvent } from '../catalogue';
import { CatalogueSearch, SummaryLoader, type SummaryView } from './search';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('search', () => {
  function setup(gamma: (path: string) => Promise<unknown>) {
    const results: CatalogueEvent[][] = [];
    const get = vi.fn(gamma);
    return { search: new CatalogueSearch(get, (r) => results.push(r)), results, get };
  }
  const answer = (path: string) =>
    path.startsWith('/public-search')
      ? { events: [{ id: 1 }, { id: 2, closed: true }, { title: 'no id' }, { id: 3 }] }
      : path
          .split('id=')
          .slice(1)
          .map((id) => ({ id: Number(id.replace('&', '')) }));

  it('"ab" gives no results and no request; "abc" asks 350 ms after the last keystroke', async () => {
    const { search, results, get } = setup(async (p) => answer(p));
    search.change('ab');
    expect(results).toEqual([[]]);
    search.change(' abc ');
    await vi.advanceTimersByTimeAsync(349);
    expect(get).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(get.mock.calls.map((c) => c[0])).toEqual([
      '/public-search?q=abc&limit_per_type=10&events_status=active',
      '/events?id=1&id=3',
    ]);
    expect(results.at(-1)!.map((e) => e.id)).toEqual([1, 3]);
  });

  it('drops an answer that arrives after further typing', async () => {
    let release!: () => void;
    const { search, results } = setup(async (p) => {
      if (p.includes('q=abc&')) await new Promise<void>((r) => (release = r));
      return answer(p);
    });
    search.change('abc');
    await vi.advanceTimersByTimeAsync(350);
    search.change('abcd');
    release();
    await vi.advanceTimersByTimeAsync(350);
    expect(results).toHaveLength(1);
    expect(results[0].map((e) => e.id)).toEqual([1, 3]);
  });

  it('any failure gives empty results', async () => {
    const { search, results } = setup(async () => Promise.reject(new Error('x')));
    search.change('abc');
    await vi.advanceTimersByTimeAsync(350);
    expect(results).toEqual([[]]);
  });
});

describe('summaries', () => {
  function setup(gamma: (path: string) => Promise<unknown>) {
    let now = 1_000_000;
    const views: SummaryView[] = [];
    const get = vi.fn(gamma);
    const loader = new SummaryLoader(
      get,
      () => now,
      (v) => views.push(v),
    );
    return { loader, views, get, advance: (ms: number) => (now += ms) };
  }
  const byIds = async (path: string) =>
    new URL(path, 'https://x').searchParams.getAll('id').map((id) => (id === '3' ? { id } : { id, markets: [{ question: id }] }));

  it("queues for 30 ms, asks in chunks of 10 and stores each event's markets", async () => {
    const { loader, views, get } = setup(byIds);
    const ids = Array.from({ length: 12 }, (_, i) => String(i + 1));
    loader.request(ids.slice(0, 5));
    loader.request(ids.slice(5));
    await vi.advanceTimersByTimeAsync(29);
    expect(get).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(get.mock.calls.map((c) => c[0])).toEqual([
      '/events?limit=10&id=1&id=2&id=3&id=4&id=5&id=6&id=7&id=8&id=9&id=10',
      '/events?limit=2&id=11&id=12',
    ]);
    expect(views[0].states.get('1')).toBe('carregando');
    const last = views.at(-1)!;
    expect(last.states.size).toBe(0);
    expect(last.loaded.get('12')).toEqual([{ question: '12' }]);
    expect(last.loaded.get('3')).toEqual([]);
  });

  it('skips ids asked less than 60 s ago, and asks again after', async () => {
    const { loader, get, advance } = setup(byIds);
    loader.request(['1']);
    await vi.advanceTimersByTimeAsync(30);
    advance(59_999);
    loader.request(['1']);
    await vi.advanceTimersByTimeAsync(30);
    expect(get).toHaveBeenCalledTimes(1);
    advance(1);
    loader.request(['1']);
    await vi.advanceTimersByTimeAsync(30);
    expect(get).toHaveBeenCalledTimes(2);
  });

  it('"erro" forgets the stamps so that the ids can be asked again at once', async () => {
    let fail = true;
    const { loader, views, get } = setup(async (p) => (fail ? Promise.reject(new Error('x')) : byIds(p)));
    loader.request(['1', '2']);
    await vi.advanceTimersByTimeAsync(30);
    expect(views.at(-1)!.states.get('1')).toBe('erro');
    fail = false;
    loader.request(['1', '2']);
    await vi.advanceTimersByTimeAsync(30);
    expect(get).toHaveBeenCalledTimes(2);
    expect(views.at(-1)!.states.size).toBe(0);
  });
});
