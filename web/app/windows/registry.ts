/**
 * Which window shows which token, shared by every window through local
 * storage. A label registered a moment ago counts as open even before the
 * shell lists its window, so a double click opens one ladder, not two.
 */
export interface LadderRegistryEntry {
  token: string;
  /** Milliseconds since the epoch when the label was registered for this token. */
  at: number;
}

export type LadderRegistry = Record<string, LadderRegistryEntry>;
export type LivenessTest = (label: string) => boolean;

export const LADDER_REGISTRY_KEY = 'velatrix_ladder_windows';
export const LADDER_REGISTRY_LIMIT = 32;
export const LADDER_REGISTRY_FRESH_MS = 4_000;

const isFresh = (entry: LadderRegistryEntry, now: number) => now - entry.at < LADDER_REGISTRY_FRESH_MS;

export function readLadderRegistry(): LadderRegistry {
  let parsed: unknown;
  try {
    const raw = window.localStorage.getItem(LADDER_REGISTRY_KEY);
    if (raw == null) return {};
    parsed = JSON.parse(raw);
  } catch {
    return {};
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return {};
  const out: LadderRegistry = {};
  for (const [label, value] of Object.entries(parsed as Record<string, unknown>)) {
    if (label === '' || value === null || typeof value !== 'object') continue;
    const { token, at } = value as Record<string, unknown>;
    if (typeof token !== 'string' || token === '') continue;
    const n = Number(at);
    out[label] = { token, at: Number.isFinite(n) ? n : 0 };
  }
  return out;
}

export function writeLadderRegistry(registry: LadderRegistry): void {
  let entries = Object.entries(registry);
  if (entries.length > LADDER_REGISTRY_LIMIT) {
    // Keep the newest; the sort is stable, so ties keep the stored order.
    const kept = new Set(
      [...entries]
        .sort((a, b) => b[1].at - a[1].at)
        .slice(0, LADDER_REGISTRY_LIMIT)
        .map(([label]) => label),
    );
    entries = entries.filter(([label]) => kept.has(label));
  }
  try {
    window.localStorage.setItem(LADDER_REGISTRY_KEY, JSON.stringify(Object.fromEntries(entries)));
  } catch {
    // No storage: the registry stays empty and a second open makes a second window.
  }
}

export function registerLadderWindow(label: string, token: string, now: number = Date.now()): void {
  if (!label || !token) return;
  const registry = readLadderRegistry();
  if (registry[label]?.token === token) return;
  registry[label] = { token, at: now };
  writeLadderRegistry(registry);
}

export function findLadderWindow(token: string, isLive: LivenessTest, now: number = Date.now()): string | undefined {
  let best: [string, LadderRegistryEntry] | undefined;
  for (const [label, entry] of Object.entries(readLadderRegistry())) {
    if (entry.token !== token || !(isLive(label) || isFresh(entry, now))) continue;
    if (!best || entry.at > best[1].at) best = [label, entry];
  }
  return best?.[0];
}

export function pruneLadderRegistry(isLive: LivenessTest, now: number = Date.now()): void {
  const registry = readLadderRegistry();
  let removed = false;
  for (const [label, entry] of Object.entries(registry)) {
    if (isLive(label) || isFresh(entry, now)) continue;
    delete registry[label];
    removed = true;
  }
  if (removed) writeLadderRegistry(registry);
}
