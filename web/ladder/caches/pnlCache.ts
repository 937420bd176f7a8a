/**
 * The last known position and realized figure of each market, for five
 * minutes, so that a ladder opened on the market shows them before the
 * server answers. Every window of the application shares the entries.
 */
import type { LadderPosition } from '@ladder/math/records';
import type { PnlCacheEntry } from '@ladder/state/store';

export type { PnlCacheEntry };

export const PNL_CACHE_PREFIX = 'velatrix_pnl_';
export const PNL_CACHE_TTL_MS = 300_000;

const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object';

/** Null, or a position of four finite numbers; anything else reads as no position. */
function positionOf(v: unknown): LadderPosition | null {
  if (!isObject(v)) return null;
  const { size, avgPrice, oppSize, oppAvg } = v;
  const all = [size, avgPrice, oppSize, oppAvg];
  if (!all.every((n) => typeof n === 'number' && Number.isFinite(n))) return null;
  return { size, avgPrice, oppSize, oppAvg } as LadderPosition;
}

function isLive(v: unknown, now: number): v is Record<string, unknown> & { at: number } {
  return isObject(v) && typeof v.at === 'number' && now - v.at < PNL_CACHE_TTL_MS;
}

export function readPnlCache(conditionId: string, now: number = Date.now()): PnlCacheEntry | null {
  if (!conditionId) return null;
  try {
    const text = window.localStorage.getItem(PNL_CACHE_PREFIX + conditionId);
    if (text == null) return null;
    const v: unknown = JSON.parse(text);
    if (!isLive(v, now)) return null;
    if (typeof v.realized !== 'number' || !Number.isFinite(v.realized)) return null;
    return { position: positionOf(v.position), realized: v.realized, approx: Boolean(v.approx) };
  } catch {
    return null;
  }
}

export function writePnlCache(conditionId: string, entry: PnlCacheEntry, now: number = Date.now()): void {
  if (conditionId) {
    try {
      const { position, realized, approx } = entry;
      window.localStorage.setItem(PNL_CACHE_PREFIX + conditionId, JSON.stringify({ position, realized, approx, at: now }));
    } catch {
      // A full or missing storage: the ladder works without the cache.
    }
  }
  purgeExpiredPnlCache(now);
}

/** Removes every entry that is unreadable or five minutes old. */
export function purgeExpiredPnlCache(now: number = Date.now()): void {
  try {
    const s = window.localStorage;
    const stale: string[] = [];
    for (let i = 0; i < s.length; i++) {
      const key = s.key(i);
      if (key == null || !key.startsWith(PNL_CACHE_PREFIX)) continue;
      let v: unknown = null;
      try {
        v = JSON.parse(s.getItem(key) ?? '');
      } catch {
        v = null;
      }
      if (!isLive(v, now)) stale.push(key);
    }
    for (const key of stale) s.removeItem(key);
  } catch {
    // Storage failed part-way: the next write tries again.
  }
}
