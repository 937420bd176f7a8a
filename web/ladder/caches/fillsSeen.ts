/**
 * The fills each market's ladders saw live on the user channel, kept for a
 * week in local storage (every window shares them) so that fees can be
 * counted even when the server's fill list lacks taker flags.
 */
import { sweepExpiredCaches } from '@app/prefs';
import type { FillSeenEntry } from '@ladder/math/records';

export const FILLS_SEEN_PREFIX = 'velatrix_fillseen_';
export const FILLS_SEEN_TTL_MS = 7 * 24 * 60 * 60 * 1000;
export const FILLS_SEEN_MAX = 2_000;
export const FILLS_SEEN_SAVE_DELAY_MS = 1_000;

export interface FillsSeenRecord {
  at: number;
  /** [trade id ":" order id, entry], in the order seen. */
  fills: [string, FillSeenEntry][];
}

const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object';

function isLive(v: unknown, now: number): v is Record<string, unknown> & { at: number } {
  return isObject(v) && typeof v.at === 'number' && now - v.at <= FILLS_SEEN_TTL_MS;
}

export function readFillsSeen(conditionId: string, now: number = Date.now()): Map<string, FillSeenEntry> {
  if (!conditionId) return new Map();
  try {
    const key = FILLS_SEEN_PREFIX + conditionId;
    const text = window.localStorage.getItem(key);
    if (text == null) return new Map();
    let v: unknown = null;
    try {
      v = JSON.parse(text);
    } catch {
      v = null;
    }
    if (!isLive(v, now)) {
      window.localStorage.removeItem(key);
      return new Map();
    }
    if (!Array.isArray(v.fills)) return new Map();
    // A pair that is not a key and an entry would break whoever reads the map.
    const pairs = v.fills.filter(
      (f): f is [string, FillSeenEntry] => Array.isArray(f) && typeof f[0] === 'string' && isObject(f[1]),
    );
    return new Map(pairs);
  } catch {
    return new Map();
  }
}

function tryWrite(key: string, text: string): boolean {
  try {
    window.localStorage.setItem(key, text);
    return true;
  } catch {
    return false;
  }
}

export function writeFillsSeen(conditionId: string, map: ReadonlyMap<string, FillSeenEntry>, now: number = Date.now()): void {
  if (!conditionId || map.size === 0) return;
  const record: FillsSeenRecord = { at: now, fills: [...map].slice(-FILLS_SEEN_MAX) };
  const key = FILLS_SEEN_PREFIX + conditionId;
  const text = JSON.stringify(record);
  if (tryWrite(key, text)) return;
  // Full: make room among the expired caches and try once more.
  purgeExpiredFillsSeen(now);
  sweepExpiredCaches(now);
  tryWrite(key, text);
}

/** Removes every record that is unreadable or a week old. */
export function purgeExpiredFillsSeen(now: number = Date.now()): void {
  try {
    const s = window.localStorage;
    for (let i = s.length - 1; i >= 0; i--) {
      const key = s.key(i);
      if (key == null || !key.startsWith(FILLS_SEEN_PREFIX)) continue;
      let v: unknown = null;
      try {
        v = JSON.parse(s.getItem(key) ?? '');
      } catch {
        v = null;
      }
      if (!isLive(v, now)) s.removeItem(key);
    }
  } catch {
    // Storage failed part-way: the next start tries again.
  }
}

let pending: { conditionId: string; map: ReadonlyMap<string, FillSeenEntry> } | null = null;
let timer: ReturnType<typeof setTimeout> | null = null;
// Markets whose map held entries in this window: emptying one must clear its record.
const heldEntries = new Set<string>();

function save(p: { conditionId: string; map: ReadonlyMap<string, FillSeenEntry> }) {
  if (p.map.size > 0) {
    writeFillsSeen(p.conditionId, p.map);
    return;
  }
  // The last entry was deleted (its trade failed): the stored record must not keep it.
  try {
    window.localStorage.removeItem(FILLS_SEEN_PREFIX + p.conditionId);
  } catch {
    // Storage failed: the record expires with its week.
  }
}

/** Writes the latest map at most once a second; a map empty from the start writes nothing. */
export function saveFillsSeenSoon(conditionId: string, map: ReadonlyMap<string, FillSeenEntry>): void {
  if (!conditionId) return;
  if (map.size > 0) heldEntries.add(conditionId);
  else if (!heldEntries.has(conditionId)) return;
  // Another market's pending values are written now rather than lost.
  if (pending && pending.conditionId !== conditionId) flushFillsSeen();
  pending = { conditionId, map };
  timer ??= setTimeout(flushFillsSeen, FILLS_SEEN_SAVE_DELAY_MS);
}

export function flushFillsSeen(): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  const p = pending;
  pending = null;
  if (p) save(p);
}
