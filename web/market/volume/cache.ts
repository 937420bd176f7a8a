/** The volume of a token kept across windows and restarts for 12 hours. */
import { setItemWithSweep } from '@app/prefs';
import { isRecord } from '@app/guards';
import type { PriceMap } from '@market/bookStore/bookMath';

export const VOLUME_CACHE_PREFIX = 'velatrix_vol_';
export const VOLUME_CACHE_LIFETIME_MS = 43_200_000;

export function readVolumeCache(tokenId: string, now: number): Map<number, number> {
  const out = new Map<number, number>();
  let parsed: unknown;
  try {
    const text = localStorage.getItem(VOLUME_CACHE_PREFIX + tokenId);
    if (text == null) return out;
    parsed = JSON.parse(text);
  } catch {
    return out;
  }
  if (
    !isRecord(parsed) ||
    typeof parsed.ts !== 'number' ||
    !Number.isFinite(parsed.ts) ||
    now - parsed.ts >= VOLUME_CACHE_LIFETIME_MS
  )
    return out;
  if (!Array.isArray(parsed.v)) return out;
  for (const pair of parsed.v) {
    if (!Array.isArray(pair) || pair.length !== 2) continue;
    const [p, s] = pair as unknown[];
    if (typeof p === 'number' && typeof s === 'number' && p > 0 && p < 1 && Number.isFinite(s) && s > 0)
      out.set(p, (out.get(p) ?? 0) + s);
  }
  return out;
}

export function writeVolumeCache(tokenId: string, volume: PriceMap, now: number): void {
  setItemWithSweep(VOLUME_CACHE_PREFIX + tokenId, JSON.stringify({ ts: now, v: [...volume] }), now);
}
