/**
 * The disk half of the market meta: one local-storage object shared by all
 * windows, token → {n: neg risk, t: tick size, em: stored at, v: version}.
 * Kept 30 days, at most the 400 newest entries.
 */
export const META_CACHE_KEY = 'ladder.metaMercado.v1';
export const META_VALID_MS = 2_592_000_000;
export const META_MAX_ENTRIES = 400;
/** Entries without a version are trusted as "v1" only up to this date. */
export const UNVERSIONED_TRUSTED_UNTIL = Date.UTC(2026, 9, 28);

export interface MarketMeta {
  neg_risk: boolean;
  tick_size: string;
  versao: string | null;
  firme?: boolean;
}

interface MetaEntry {
  n: boolean;
  t: string;
  em: number;
  v?: string;
}

type MetaObject = Record<string, unknown>;

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function readObject(): MetaObject {
  try {
    const text = storage()?.getItem(META_CACHE_KEY);
    if (!text) return {};
    const parsed: unknown = JSON.parse(text);
    return parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as MetaObject) : {};
  } catch {
    return {};
  }
}

function validEntry(raw: unknown, now: number): MetaEntry | null {
  if (raw === null || typeof raw !== 'object') return null;
  const e = raw as Partial<MetaEntry>;
  if (typeof e.n !== 'boolean' || typeof e.t !== 'string') return null;
  if (typeof e.em !== 'number' || !Number.isFinite(e.em) || now - e.em > META_VALID_MS) return null;
  return e as MetaEntry;
}

export function readMarketMeta(token: string, now: number): MarketMeta | null {
  const e = validEntry(readObject()[token], now);
  if (!e) return null;
  if (typeof e.v === 'string') return { neg_risk: e.n, tick_size: e.t, versao: e.v };
  if (e.em > UNVERSIONED_TRUSTED_UNTIL) return null;
  return { neg_risk: e.n, tick_size: e.t, versao: 'v1' };
}

export function writeMarketMeta(token: string, meta: MarketMeta, now: number): void {
  const all = readObject();
  const entry: MetaEntry = { n: meta.neg_risk, t: meta.tick_size, em: now };
  if (typeof meta.versao === 'string') entry.v = meta.versao;
  all[token] = entry;
  const kept = Object.entries(all)
    .filter(([, raw]) => {
      const em = (raw as Partial<MetaEntry> | null)?.em;
      return typeof em === 'number' && Number.isFinite(em) && now - em <= META_VALID_MS;
    })
    .sort(([, a], [, b]) => (b as MetaEntry).em - (a as MetaEntry).em)
    .slice(0, META_MAX_ENTRIES);
  try {
    storage()?.setItem(META_CACHE_KEY, JSON.stringify(Object.fromEntries(kept)));
  } catch {
    // A full or missing storage only costs a lookup next time.
  }
}

export function dropMarketMeta(token: string): void {
  const all = readObject();
  if (!(token in all)) return;
  delete all[token];
  try {
    storage()?.setItem(META_CACHE_KEY, JSON.stringify(all));
  } catch {
    // As above.
  }
}
