import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FillSeenEntry } from '@ladder/math/records';
import {
  FILLS_SEEN_PREFIX,
  PNL_CACHE_PREFIX,
  flushFillsSeen,
  purgeExpiredFillsSeen,
  readFillsSeen,
  readPnlCache,
  saveFillsSeenSoon,
  writeFillsSeen,
  writePnlCache,
} from '.';

const MIN = 60_000;
const DAY = 24 * 60 * MIN;
const T0 = Date.UTC(2026, 0, 10, 12);

/** Local storage with a switch that makes writes fail as a full storage does. */
class StorageDouble implements Storage {
  items = new Map<string, string>();
  writes: string[] = [];
  failWrites = 0;
  get length() {
    return this.items.size;
  }
  key(i: number) {
    return [...this.items.keys()][i] ?? null;
  }
  getItem(k: string) {
    return this.items.get(k) ?? null;
  }
  setItem(k: string, v: string) {
    this.writes.push(k);
    if (this.failWrites > 0) {
      this.failWrites -= 1;
      throw new DOMException('full', 'QuotaExceededError');
    }
    this.items.set(k, v);
  }
  removeItem(k: string) {
    this.items.delete(k);
  }
  clear() {
    this.items.clear();
  }
  json(k: string) {
    return JSON.parse(this.items.get(k)!);
  }
}

let storage: StorageDouble;
beforeEach(() => {
  vi.useFakeTimers({ now: T0 });
  storage = new StorageDouble();
  Object.defineProperty(window, 'localStorage', { configurable: true, get: () => storage });
});
afterEach(() => {
  flushFillsSeen();
  vi.useRealTimers();
});

const position = { size: 10, avgPrice: 0.5, oppSize: 0, oppAvg: 0 };
const fill = (i: number): FillSeenEntry => ({ q: 1, p: 0.5, t: i % 2 === 0, a: 'tok', s: 'BUY', em: T0 + i });
const mapOf = (n: number, from = 0) => new Map(Array.from({ length: n }, (_, i) => [`tr${from + i}:o`, fill(from + i)]));

describe('the P&L cache', () => {
  it('seeds within five minutes; an older entry is ignored and removed by the next write of any market', () => {
    writePnlCache('A', { position, realized: 1.5, approx: true });
    vi.setSystemTime(T0 + 4 * MIN);
    expect(readPnlCache('A')).toEqual({ position, realized: 1.5, approx: true });
    vi.setSystemTime(T0 + 5 * MIN);
    expect(readPnlCache('A')).toBeNull();
    expect(storage.items.has(`${PNL_CACHE_PREFIX}A`)).toBe(true);
    writePnlCache('B', { position: null, realized: 0, approx: false });
    expect(storage.items.has(`${PNL_CACHE_PREFIX}A`)).toBe(false);
    expect(storage.json(`${PNL_CACHE_PREFIX}B`)).toEqual({ position: null, realized: 0, approx: false, at: T0 + 5 * MIN });
  });

  it.each([
    ['no realized figure', { position, approx: false }, null],
    ['a realized figure that is not a number', { position, realized: '3', approx: false }, null],
    ['a non-finite realized figure', { position, realized: null, approx: false }, null],
    ['no time', { position, realized: 1, approx: false, at: undefined }, null],
    ['a position of text', { position: 'lots', realized: 1, approx: 1 }, { position: null, realized: 1, approx: true }],
    [
      'a position with a text field',
      { position: { ...position, size: '10' }, realized: 1 },
      { position: null, realized: 1, approx: false },
    ],
    [
      'a position short of a field',
      { position: { size: 1, avgPrice: 1, oppSize: 0 }, realized: 1 },
      { position: null, realized: 1, approx: false },
    ],
    ['no position', { realized: -2, approx: false }, { position: null, realized: -2, approx: false }],
  ])('an entry with %s', (_name, stored, expected) => {
    storage.items.set(`${PNL_CACHE_PREFIX}A`, JSON.stringify({ at: T0, ...stored }));
    expect(readPnlCache('A')).toEqual(expected);
  });

  it('reads nothing unparsable and purges what is not a live entry; storage errors are ignored', () => {
    for (const [k, v] of [
      ['bad', '{'],
      ['num', '5'],
      ['noAt', '{"realized":1}'],
    ])
      storage.items.set(PNL_CACHE_PREFIX + k, v);
    storage.items.set('velatrix_other', '{');
    expect(readPnlCache('bad')).toBeNull();
    expect(readPnlCache('')).toBeNull();
    writePnlCache('A', { position, realized: 1, approx: false });
    expect([...storage.items.keys()].sort()).toEqual(['velatrix_other', `${PNL_CACHE_PREFIX}A`]);
    storage.failWrites = 1;
    expect(() => writePnlCache('B', { position, realized: 1, approx: false })).not.toThrow();
  });
});

describe('the fills-seen record', () => {
  it('keeps the newest 2,000 entries in storage while the map keeps them all', () => {
    const map = mapOf(2_001);
    writeFillsSeen('C', map);
    const stored = storage.json(`${FILLS_SEEN_PREFIX}C`);
    expect(stored.at).toBe(T0);
    expect(stored.fills).toHaveLength(2_000);
    expect(stored.fills[0]).toEqual(['tr1:o', fill(1)]);
    expect(stored.fills.at(-1)).toEqual(['tr2000:o', fill(2000)]);
    expect(map.size).toBe(2_001);
    expect(readFillsSeen('C').get('tr0:o')).toBeUndefined();
    expect(readFillsSeen('C').get('tr2000:o')).toEqual(fill(2000));
  });

  it('removes a record 8 days old when read and when a ladder starts', () => {
    writeFillsSeen('OLD1', mapOf(1));
    writeFillsSeen('OLD2', mapOf(1));
    vi.setSystemTime(T0 + 2 * DAY);
    writeFillsSeen('NEW', mapOf(1));
    storage.items.set(`${FILLS_SEEN_PREFIX}BAD`, '{');
    storage.items.set(`${FILLS_SEEN_PREFIX}NOAT`, '{"fills":[]}');
    vi.setSystemTime(T0 + 7 * DAY);
    expect(readFillsSeen('OLD1').size).toBe(1);
    vi.setSystemTime(T0 + 8 * DAY);
    expect(readFillsSeen('OLD1').size).toBe(0);
    expect(storage.items.has(`${FILLS_SEEN_PREFIX}OLD1`)).toBe(false);
    purgeExpiredFillsSeen();
    expect([...storage.items.keys()]).toEqual([`${FILLS_SEEN_PREFIX}NEW`]);
  });

  it.each([
    ['no condition id', '', null],
    ['fills that are not a list', 'C', '{"at":NOW,"fills":{}}'],
    ['pairs that are not a key and an entry', 'C', '{"at":NOW,"fills":[["k",null],[1,{}],"x",["ok",{"q":1,"p":0.5}]]}'],
  ])('reads %s as what it can', (_name, cond, text) => {
    if (text) storage.items.set(FILLS_SEEN_PREFIX + cond, text.replace('NOW', String(T0)));
    const map = readFillsSeen(cond);
    expect([...map.keys()]).toEqual(text?.includes('"ok"') ? ['ok'] : []);
  });

  it('when full, purges, sweeps and tries once more; a second failure is ignored', () => {
    storage.items.set(`${FILLS_SEEN_PREFIX}OLD`, JSON.stringify({ at: T0 - 8 * DAY, fills: [] }));
    storage.items.set('velatrix_vol_x', JSON.stringify({ ts: T0 - DAY }));
    storage.failWrites = 1;
    writeFillsSeen('C', mapOf(2));
    expect(storage.writes).toEqual([`${FILLS_SEEN_PREFIX}C`, `${FILLS_SEEN_PREFIX}C`]);
    expect([...storage.items.keys()]).toEqual([`${FILLS_SEEN_PREFIX}C`]);
    storage.failWrites = 2;
    expect(() => writeFillsSeen('D', mapOf(2))).not.toThrow();
    expect(storage.writes.slice(2)).toEqual([`${FILLS_SEEN_PREFIX}D`, `${FILLS_SEEN_PREFIX}D`]);
  });

  it('writes ten changes within a second once, with the latest map, or at once when flushed', () => {
    for (let i = 1; i <= 10; i++) {
      saveFillsSeenSoon('C', mapOf(i));
      vi.advanceTimersByTime(90);
    }
    expect(storage.writes).toEqual([]);
    vi.advanceTimersByTime(100);
    expect(storage.writes).toEqual([`${FILLS_SEEN_PREFIX}C`]);
    expect(storage.json(`${FILLS_SEEN_PREFIX}C`).fills).toHaveLength(10);
    saveFillsSeenSoon('C', mapOf(11));
    flushFillsSeen();
    expect(storage.json(`${FILLS_SEEN_PREFIX}C`).fills).toHaveLength(11);
    vi.advanceTimersByTime(2_000);
    expect(storage.writes).toHaveLength(2);
  });

  it("writes another market's pending map before taking the new one", () => {
    saveFillsSeenSoon('A', mapOf(1));
    saveFillsSeenSoon('B', mapOf(2));
    expect(storage.json(`${FILLS_SEEN_PREFIX}A`).fills).toHaveLength(1);
    vi.advanceTimersByTime(1_000);
    expect(storage.json(`${FILLS_SEEN_PREFIX}B`).fills).toHaveLength(2);
  });

  it('removes the record when its only entry is deleted; a map empty from the start writes nothing', () => {
    storage.items.set(`${FILLS_SEEN_PREFIX}E`, JSON.stringify({ at: T0, fills: [['old:o', fill(0)]] }));
    saveFillsSeenSoon('E', new Map());
    vi.advanceTimersByTime(1_000);
    expect(storage.items.has(`${FILLS_SEEN_PREFIX}E`)).toBe(true);
    saveFillsSeenSoon('F', mapOf(1));
    vi.advanceTimersByTime(1_000);
    expect(storage.items.has(`${FILLS_SEEN_PREFIX}F`)).toBe(true);
    saveFillsSeenSoon('F', new Map());
    flushFillsSeen();
    expect(storage.items.has(`${FILLS_SEEN_PREFIX}F`)).toBe(false);
  });
});
