import { act, render, screen } from '@testing-library/react';

type Prefs = typeof import('./prefs');

interface Rec {
  a: number;
  b: Record<string, number>;
}
const DEFAULTS: Rec = { a: 0, b: { c: 1 } };

/** Keeps a numeric `a` and an object `b`; throws on a record marked `boom` so failures can be planted. */
function normaliseRec(stored: unknown): Rec {
  const o = stored && typeof stored === 'object' && !Array.isArray(stored) ? (stored as Record<string, unknown>) : {};
  if (o.boom) throw new Error('boom');
  return {
    a: typeof o.a === 'number' && Number.isFinite(o.a) ? o.a : DEFAULTS.a,
    b: o.b && typeof o.b === 'object' ? (o.b as Record<string, number>) : DEFAULTS.b,
  };
}

// Every test gets its own window state: sweep timer, caches, unsaved records.
async function freshPrefs(): Promise<Prefs> {
  vi.resetModules();
  return import('./prefs');
}

function refuseWrites() {
  return vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
    throw new DOMException('full', 'QuotaExceededError');
  });
}

/** What another window's write looks like from here: storage changes and a storage event arrives. */
function writeFromOtherWindow(key: string | null, text?: string) {
  if (key === null) localStorage.clear();
  else if (text === undefined) localStorage.removeItem(key);
  else localStorage.setItem(key, text);
  window.dispatchEvent(new StorageEvent('storage', { key }));
}

beforeEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('reading', () => {
  it.each([
    ['absent', undefined, DEFAULTS],
    ['empty text', '', DEFAULTS],
    ['not JSON', '{a:', DEFAULTS],
    ['a list', '[1,2]', DEFAULTS],
    ['a bare text', '"x"', DEFAULTS],
    ['wrong member types', '{"a":"7","b":3}', DEFAULTS],
    ['a valid record', '{"a":5,"b":{"d":2}}', { a: 5, b: { d: 2 } }],
  ])('normalises %s', async (_name, raw, expected) => {
    const { createPrefStore } = await freshPrefs();
    if (raw !== undefined) localStorage.setItem('velatrix_t', raw);
    expect(createPrefStore('velatrix_t', DEFAULTS, normaliseRec).read()).toEqual(expected);
  });

  it('does not normalise the same text twice', async () => {
    const { createPrefStore } = await freshPrefs();
    const normalise = vi.fn(normaliseRec);
    const store = createPrefStore('velatrix_t', DEFAULTS, normalise);
    localStorage.setItem('velatrix_t', '{"a":1}');
    const first = store.read();
    expect(store.read()).toBe(first);
    expect(normalise).toHaveBeenCalledTimes(1);
    localStorage.setItem('velatrix_t', '{"a":2}');
    expect(store.read().a).toBe(2);
    expect(normalise).toHaveBeenCalledTimes(2);
  });

  it('keeps the last good record for a failing text, and retries it only until a read has succeeded', async () => {
    const { createPrefStore } = await freshPrefs();
    const normalise = vi.fn(normaliseRec);
    const store = createPrefStore('velatrix_t', DEFAULTS, normalise);
    localStorage.setItem('velatrix_t', '{"boom":true}');
    expect(store.read()).toBe(DEFAULTS);
    expect(store.read()).toBe(DEFAULTS);
    expect(normalise).toHaveBeenCalledTimes(2); // nothing has succeeded yet: parsed again

    localStorage.setItem('velatrix_t', '{"a":3}');
    expect(store.read().a).toBe(3);
    localStorage.setItem('velatrix_t', '{"boom":true,"a":9}');
    expect(store.read().a).toBe(3);
    expect(store.read().a).toBe(3);
    expect(normalise).toHaveBeenCalledTimes(4); // the failing text is not parsed a second time
  });

  it('serves the defaults when storage itself throws', async () => {
    const { createPrefStore, storageUsageKB, sweepExpiredCaches } = await freshPrefs();
    vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    const store = createPrefStore('velatrix_t', DEFAULTS, normaliseRec);
    expect(store.read()).toBe(DEFAULTS);
    store.save({ a: 4, b: {} });
    expect(store.read()).toEqual({ a: 4, b: {} }); // the window keeps its choice
    expect(storageUsageKB()).toBeNull();
    expect(sweepExpiredCaches()).toEqual({ removidas: 0, kbLiberados: 0 });
  });
});

describe('saving', () => {
  it('writes the normalised record and announces it on the window', async () => {
    const { createPrefStore } = await freshPrefs();
    const store = createPrefStore('velatrix_t', DEFAULTS, normaliseRec);
    const heard = vi.fn();
    window.addEventListener('velatrix:prefs:velatrix_t', heard);
    store.save({ a: 2, b: 'junk' } as unknown as Rec);
    window.removeEventListener('velatrix:prefs:velatrix_t', heard);
    expect(JSON.parse(localStorage.getItem('velatrix_t')!)).toEqual({ a: 2, b: { c: 1 } });
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it('keeps an unsaved record when the write fails, through focus, until another window writes the key', async () => {
    const { createPrefStore } = await freshPrefs();
    const store = createPrefStore('velatrix_t', DEFAULTS, normaliseRec);
    function Shown() {
      return <span data-testid="a">{store.use().value.a}</span>;
    }
    render(<Shown />);
    const refused = refuseWrites();
    act(() => store.save({ a: 7, b: {} }));
    expect(screen.getByTestId('a').textContent).toBe('7');
    expect(localStorage.getItem('velatrix_t')).toBeNull();

    act(() => void window.dispatchEvent(new Event('focus')));
    expect(screen.getByTestId('a').textContent).toBe('7');

    refused.mockRestore();
    act(() => writeFromOtherWindow('velatrix_t', '{"a":8}'));
    expect(screen.getByTestId('a').textContent).toBe('8');
  });

  it('a later successful save clears the unsaved record', async () => {
    const { createPrefStore } = await freshPrefs();
    const store = createPrefStore('velatrix_t', DEFAULTS, normaliseRec);
    const refused = refuseWrites();
    store.save({ a: 7, b: {} });
    refused.mockRestore();
    store.save({ a: 1, b: {} });
    localStorage.setItem('velatrix_t', '{"a":2}');
    expect(store.read().a).toBe(2);
  });
});

describe('the component hook', () => {
  async function mounted() {
    const prefs = await freshPrefs();
    const store = prefs.createPrefStore('velatrix_t', DEFAULTS, normaliseRec);
    const renders = vi.fn();
    let api!: ReturnType<typeof store.use>;
    function Probe() {
      api = store.use();
      renders(api.value);
      return <span data-testid="v">{JSON.stringify(api.value)}</span>;
    }
    render(<Probe />);
    return { store, renders, api: () => api, shown: () => JSON.parse(screen.getByTestId('v').textContent) };
  }

  it('update merges shallowly: named members replace whole members', async () => {
    const { api, shown } = await mounted();
    act(() => api().update({ a: 1 }));
    expect(shown()).toEqual({ a: 1, b: { c: 1 } });
    act(() => api().update({ b: { d: 2 } }));
    expect(shown()).toEqual({ a: 1, b: { d: 2 } });
    act(() => api().reset());
    expect(shown()).toEqual(DEFAULTS);
    expect(JSON.parse(localStorage.getItem('velatrix_t')!)).toEqual(DEFAULTS);
  });

  it('follows saves made outside components and writes of other windows', async () => {
    const { store, shown } = await mounted();
    act(() => store.save({ a: 3, b: {} }));
    expect(shown().a).toBe(3);
    act(() => writeFromOtherWindow('velatrix_other', '{"a":9}'));
    expect(shown().a).toBe(3);
    act(() => writeFromOtherWindow('velatrix_t', '{"a":4}'));
    expect(shown().a).toBe(4);
    act(() => writeFromOtherWindow(null));
    expect(shown()).toEqual(DEFAULTS);
  });

  it('catches up on focus after a missed event', async () => {
    const { shown } = await mounted();
    localStorage.setItem('velatrix_t', '{"a":6}');
    expect(shown().a).toBe(0);
    act(() => void window.dispatchEvent(new Event('focus')));
    expect(shown().a).toBe(6);
  });
});

describe('sweepExpiredCaches', () => {
  const NOW = 1_800_000_000_000;
  const HOUR12 = 43_200_000;
  const DAY7 = 604_800_000;

  it.each([
    ['velatrix_vol_1', { ts: NOW - HOUR12 }, true],
    ['velatrix_vol_2', { ts: NOW - HOUR12 + 1 }, false],
    ['velatrix_vol_3', { ts: String(NOW - 1000) }, false],
    ['velatrix_vol_4', { ts: 'soon' }, true],
    ['velatrix_vol_5', { other: NOW }, true],
    ['velatrix_vol_6', { ts: null }, true],
    ['velatrix_marketfee_1', { at: NOW - DAY7 }, true],
    ['velatrix_marketfee_2', { at: NOW - DAY7 + 1 }, false],
    ['velatrix_marketfee_3', { ts: NOW }, true],
    ['velatrix_marketfee_4', 'not json', true],
    ['velatrix_vol', { ts: 0 }, false],
    ['velatrix_volx_1', { ts: 0 }, false],
    ['velatrix_lang', 'garbage', false],
  ])('%s %j removed: %s', async (key, value, removed) => {
    const { sweepExpiredCaches } = await freshPrefs();
    localStorage.setItem(key, typeof value === 'string' ? value : JSON.stringify(value));
    const result = sweepExpiredCaches(NOW);
    expect(localStorage.getItem(key) === null).toBe(removed);
    expect(result.removidas).toBe(removed ? 1 : 0);
  });

  it('reports the freed size as two bytes a character, rounded to kilobytes', async () => {
    const { sweepExpiredCaches, storageUsageKB } = await freshPrefs();
    const key = 'velatrix_vol_9';
    const value = 'x'.repeat(1024 * 3 - key.length); // 3,072 characters in all: 6 KB
    localStorage.setItem(key, value);
    localStorage.setItem('velatrix_vol_8', JSON.stringify({ ts: NOW }));
    expect(storageUsageKB()).toBe(6);
    expect(sweepExpiredCaches(NOW)).toEqual({ removidas: 1, kbLiberados: 6 });
    expect(localStorage.getItem('velatrix_vol_8')).not.toBeNull();
  });
});

describe('setItemWithSweep', () => {
  const T0 = 1_800_000_000_000;

  it('writes directly when storage takes it', async () => {
    const { setItemWithSweep } = await freshPrefs();
    expect(setItemWithSweep('velatrix_k', 'v', T0)).toBe(true);
    expect(localStorage.getItem('velatrix_k')).toBe('v');
  });

  it('spends at most one sweep a minute on making room, counting the start-up sweep', async () => {
    const { setItemWithSweep, sweepExpiredCaches } = await freshPrefs();
    sweepExpiredCaches(T0); // start-up
    localStorage.setItem('velatrix_vol_old', JSON.stringify({ ts: 0 }));
    const setItem = Storage.prototype.setItem;
    // Storage is full until the old cache entry is gone.
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, k: string, v: string) {
      if (this.getItem('velatrix_vol_old') !== null) throw new DOMException('full', 'QuotaExceededError');
      setItem.call(this, k, v);
    });

    expect(setItemWithSweep('velatrix_k', 'v', T0 + 30_000)).toBe(false);
    expect(localStorage.getItem('velatrix_vol_old')).not.toBeNull();
    expect(setItemWithSweep('velatrix_k', 'v', T0 + 59_999)).toBe(false);
    expect(setItemWithSweep('velatrix_k', 'v', T0 + 60_000)).toBe(true);
    expect(localStorage.getItem('velatrix_vol_old')).toBeNull();
    expect(localStorage.getItem('velatrix_k')).toBe('v');
  });

  it('sweeps on the first failure when no sweep has run yet, and the retry may still fail', async () => {
    const { setItemWithSweep } = await freshPrefs();
    localStorage.setItem('velatrix_vol_old', JSON.stringify({ ts: 0 }));
    refuseWrites();
    expect(setItemWithSweep('velatrix_k', 'v', T0)).toBe(false);
    expect(localStorage.getItem('velatrix_vol_old')).toBeNull();
  });
});
