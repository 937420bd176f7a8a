/**
 * Records the fill booking keeps besides the position: trades that failed
 * after matching, the fills seen live, and the trades the trader took part
 * in. Pure: each function returns a new record.
 */
import type { FillSeenEntry } from '@ladder/math/records';
import type { FailedTradeLedger } from '@ladder/state/store';

export type { FailedTradeLedger };

export function newFailedTradeLedger(): FailedTradeLedger {
  return { porOrdem: new Map(), vistos: new Set() };
}

/** Adds a failed trade's shares to its order once per trade and order; `recorded` false when already held. */
export function recordFailedTrade(
  ledger: FailedTradeLedger,
  tradeId: string,
  orderId: string,
  qty: number,
): { ledger: FailedTradeLedger; recorded: boolean } {
  const key = `${tradeId}:${orderId}`;
  if (ledger.vistos.has(key) || !(qty > 0)) return { ledger, recorded: false };
  const porOrdem = new Map(ledger.porOrdem).set(orderId, (ledger.porOrdem.get(orderId) ?? 0) + qty);
  return { ledger: { porOrdem, vistos: new Set(ledger.vistos).add(key) }, recorded: true };
}

export function failedQtyOf(ledger: FailedTradeLedger, orderId: string): number {
  return ledger.porOrdem.get(orderId) ?? 0;
}

/** What an order matched less its failed trades, never below 0. */
export function matchedNetOfFailed(ledger: FailedTradeLedger, orderId: string, matched: number): number {
  return Math.max(0, matched - failedQtyOf(ledger, orderId));
}

/** Emptied when the window changes token or market. */
export function clearFailedTrades(): FailedTradeLedger {
  return newFailedTradeLedger();
}

export function addFillSeen(
  map: ReadonlyMap<string, FillSeenEntry>,
  key: string,
  entry: FillSeenEntry,
): Map<string, FillSeenEntry> | null {
  return map.has(key) ? null : new Map(map).set(key, entry);
}

export function setFillSeenHash(
  map: ReadonlyMap<string, FillSeenEntry>,
  key: string,
  hash: string,
): Map<string, FillSeenEntry> | null {
  const e = map.get(key);
  if (!e || !hash || e.h === hash) return null;
  return new Map(map).set(key, { ...e, h: hash });
}

export function deleteFillSeen(map: ReadonlyMap<string, FillSeenEntry>, key: string): Map<string, FillSeenEntry> | null {
  if (!map.has(key)) return null;
  const out = new Map(map);
  out.delete(key);
  return out;
}

/** An own trade counts as recent this long after it was first seen. */
export const OWN_TRADE_RECENT_MS = 60_000;

/** The trader's trades seen on the user channel that are not yet CONFIRMED or FAILED, with when each was first seen. */
export interface OwnTradeRegistry {
  abertos: Map<string, number>;
}

export function newOwnTradeRegistry(): OwnTradeRegistry {
  return { abertos: new Map() };
}

const isSettled = (status: string) => {
  const s = status.toUpperCase();
  return s === 'CONFIRMED' || s === 'FAILED';
};

/** A settled status forgets the trade; any other adds it at `now` unless it is already held. Old entries are dropped. */
export function registrar(reg: OwnTradeRegistry, tradeId: string, status: string, now: number): OwnTradeRegistry {
  if (!tradeId) return reg;
  const settled = isSettled(status);
  if (settled ? !reg.abertos.has(tradeId) : reg.abertos.has(tradeId)) return reg;
  const abertos = new Map([...reg.abertos].filter(([, at]) => now - at < OWN_TRADE_RECENT_MS));
  if (settled) abertos.delete(tradeId);
  else abertos.set(tradeId, now);
  return { abertos };
}

/** Whether an own trade still unsettled was first seen less than a minute ago. */
export function algum(reg: OwnTradeRegistry, now: number): boolean {
  for (const at of reg.abertos.values()) if (now - at < OWN_TRADE_RECENT_MS) return true;
  return false;
}
