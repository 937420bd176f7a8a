/**
 * Preferences and small caches in local storage, which every window shares.
 * A store keeps one JSON text under its key, normalises whatever it finds
 * there, keeps this window's choice when storage refuses it, and tells the
 * window's components (change event) and the other windows (the browser's
 * storage event) that the value changed.
 */
import { useEffect, useState } from 'react';

export interface PrefStore<T> {
  readonly key: string;
  readonly defaults: T;
  /** The current record; usable outside components. */
  read(): T;
  /** Normalises, writes and tells this window; usable outside components. */
  save(value: T): void;
  /** For a component: `value` follows every change of the store. */
  use(): { value: T; update(partial: Partial<T>): void; reset(): void };
}

/** Name of the window event a store dispatches after it saved. */
export const prefEventName = (key: string) => `velatrix:prefs:${key}`;

const SWEEP_GAP_MS = 60_000;

interface SweepRow {
  prefix: string;
  lifetimeMs: number;
  timeField: string;
}

const SWEEP_TABLE: readonly SweepRow[] = [
  { prefix: 'velatrix_vol_', lifetimeMs: 43_200_000, timeField: 'ts' },
  { prefix: 'velatrix_marketfee_', lifetimeMs: 604_800_000, timeField: 'at' },
];

export interface SweepResult {
  removidas: number;
  kbLiberados: number;
}

let lastSweepAt: number | null = null;

/** Throws when the window has no usable storage at all. */
function storage(): Storage {
  return window.localStorage;
}

export function createPrefStore<T>(key: string, defaults: T, normalise: (stored: unknown) => T): PrefStore<T> {
  let lastRaw: string | null = null;
  let hasLastRaw = false;
  let record: T = defaults;
  let hasRead = false;
  let unsaved: { record: T } | null = null;

  function read(): T {
    if (unsaved) return unsaved.record;
    try {
      const raw = storage().getItem(key);
      if (hasRead && hasLastRaw && raw === lastRaw) return record;
      lastRaw = raw;
      hasLastRaw = true;
      const parsed: unknown = raw == null || raw === '' ? null : JSON.parse(raw);
      record = normalise(parsed);
      hasRead = true;
    } catch {
      // Corrupt text or no storage: keep serving the last good record.
    }
    return record;
  }

  function forgetRaw() {
    hasLastRaw = false;
    lastRaw = null;
  }

  function save(value: T) {
    const next = normalise(value);
    unsaved = setItemWithSweep(key, JSON.stringify(next)) ? null : { record: next };
    forgetRaw();
    read();
    try {
      window.dispatchEvent(new Event(prefEventName(key)));
    } catch {
      // A listener's failure must not undo the save.
    }
  }

  function onOtherWindowWrite() {
    unsaved = null;
    forgetRaw();
  }

  function use() {
    const [value, setValue] = useState<T>(read);
    useEffect(() => {
      const refresh = () => setValue(read());
      const onStorage = (e: StorageEvent) => {
        if (e.key !== null && e.key !== key) return;
        onOtherWindowWrite();
        refresh();
      };
      const eventName = prefEventName(key);
      window.addEventListener(eventName, refresh);
      window.addEventListener('focus', refresh);
      window.addEventListener('storage', onStorage);
      // Catch a change that landed between the first render and this effect.
      refresh();
      return () => {
        window.removeEventListener(eventName, refresh);
        window.removeEventListener('focus', refresh);
        window.removeEventListener('storage', onStorage);
      };
    }, []);
    return {
      value,
      update: (partial: Partial<T>) => save({ ...read(), ...partial }),
      reset: () => save(defaults),
    };
  }

  return { key, defaults, read, save, use };
}

/** Writes one entry; when storage refuses, sweeps expired caches (at most once a minute) and tries once more. */
export function setItemWithSweep(key: string, text: string, now: number = Date.now()): boolean {
  if (tryWrite(key, text)) return true;
  if (lastSweepAt !== null && now - lastSweepAt < SWEEP_GAP_MS) return false;
  sweepExpiredCaches(now);
  return tryWrite(key, text);
}

function tryWrite(key: string, text: string): boolean {
  try {
    storage().setItem(key, text);
    return true;
  } catch {
    return false;
  }
}

function toTime(value: unknown): number {
  if (typeof value === 'number') return value;
  if (typeof value === 'string' && value.trim() !== '') return Number(value);
  return NaN;
}

function isFresh(text: string | null, row: SweepRow, now: number): boolean {
  if (text == null) return false;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return false;
  }
  if (parsed === null || typeof parsed !== 'object' || !(row.timeField in parsed)) return false;
  const at = toTime((parsed as Record<string, unknown>)[row.timeField]);
  return Number.isFinite(at) && now - at < row.lifetimeMs;
}

/** Removes the cache entries older than their lifetime; always records the time of this sweep. */
export function sweepExpiredCaches(now: number = Date.now()): SweepResult {
  lastSweepAt = now;
  let removidas = 0;
  let freedChars = 0;
  try {
    const s = storage();
    const expired: { key: string; size: number }[] = [];
    for (let i = 0; i < s.length; i++) {
      const key = s.key(i);
      if (key == null) continue;
      const row = SWEEP_TABLE.find((r) => key.startsWith(r.prefix));
      if (!row) continue;
      const text = s.getItem(key);
      if (!isFresh(text, row, now)) expired.push({ key, size: key.length + (text?.length ?? 0) });
    }
    for (const entry of expired) {
      s.removeItem(entry.key);
      removidas += 1;
      freedChars += entry.size;
    }
  } catch {
    // Storage failed part-way: report what was removed so far.
  }
  return { removidas, kbLiberados: Math.round((freedChars * 2) / 1024) };
}

/** Estimated size of local storage in kilobytes (two bytes a character); null when it cannot be read. */
export function storageUsageKB(): number | null {
  try {
    const s = storage();
    let chars = 0;
    for (let i = 0; i < s.length; i++) {
      const key = s.key(i);
      if (key == null) continue;
      chars += key.length + (s.getItem(key)?.length ?? 0);
    }
    return Math.round((chars * 2) / 1024);
  } catch {
    return null;
  }
}
