/**
 * Fee descriptors by market (condition id): fetched at most once per window
 * while the request succeeds, kept in memory (null included) and on disk for
 * seven days so other windows and later starts skip the request.
 */
import { clobPaths } from '@app/apiPaths';
import { setItemWithSweep } from '@app/prefs';
import { clobGet } from '@account/signingContext';
import { parseFeeDescriptor } from '../math/fees';
import type { FeeDescriptor } from '../math/records';
import { isRecord } from '@app/guards';

export const FEE_CACHE_PREFIX = 'velatrix_marketfee_';
export const FEE_CACHE_MS = 604_800_000;

const memory = new Map<string, FeeDescriptor | null>();
const inFlight = new Map<string, Promise<FeeDescriptor | null>>();

/** The market's fee descriptor, or null when it has none or the lookup failed. */
export function marketFee(condition: string | null | undefined): Promise<FeeDescriptor | null> {
  if (!condition) return Promise.resolve(null);
  if (memory.has(condition)) return Promise.resolve(memory.get(condition) ?? null);
  const held = inFlight.get(condition);
  if (held) return held;
  const lookup = (async () => {
    try {
      const fd = parseFeeDescriptor((await clobGet(clobPaths.clobMarket(condition))).fd);
      memory.set(condition, fd);
      try {
        setItemWithSweep(FEE_CACHE_PREFIX + condition, JSON.stringify({ at: Date.now(), fd }));
      } catch {
        // the memory copy serves this window
      }
      return fd;
    } catch {
      return null;
    } finally {
      inFlight.delete(condition);
    }
  })();
  inFlight.set(condition, lookup);
  return lookup;
}

/** The descriptor from the caches only: undefined when neither holds a valid entry. */
export function cachedMarketFee(condition: string | null | undefined): FeeDescriptor | null | undefined {
  if (!condition) return undefined;
  if (memory.has(condition)) return memory.get(condition);
  try {
    const key = FEE_CACHE_PREFIX + condition;
    const text = localStorage.getItem(key);
    if (text == null) return undefined;
    const entry: unknown = JSON.parse(text);
    const at = isRecord(entry) ? entry.at : undefined;
    if (!isRecord(entry) || typeof at !== 'number' || !(Date.now() - at <= FEE_CACHE_MS)) {
      localStorage.removeItem(key);
      return undefined;
    }
    const fd = entry.fd === null ? null : parseFeeDescriptor(entry.fd);
    memory.set(condition, fd);
    return fd;
  } catch {
    return undefined;
  }
}
