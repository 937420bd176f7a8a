/**
 * Reading the user channel's events: their loosely typed fields, the side of
 * the pair a token is, and the plain verdicts drawn from an order event.
 */
import type { LadderPosition } from '@ladder/math/records';
import { toNumber } from '@ladder/math/numbers';
import type { LadderWindowStore } from '@ladder/state/store';

export type Rec = Record<string, unknown>;
export const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);
export const str = (v: unknown) => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');
export const num = (v: unknown) => (typeof v === 'string' || typeof v === 'number' ? toNumber(v) : NaN);
export const up = (v: unknown) => str(v).toUpperCase();
export const EMPTY: LadderPosition = { size: 0, avgPrice: 0, oppSize: 0, oppAvg: 0 };

/** Which side of the window's pair a token is; null for a token of neither. */
export function sideOfToken(store: LadderWindowStore, token: string): 'prim' | 'opp' | null {
  const { token: t, opp } = store.getState().params;
  if (token && token === t) return 'prim';
  if (token && opp && token === opp) return 'opp';
  return null;
}

export const sizeKey = (s: 'prim' | 'opp') => (s === 'prim' ? 'size' : 'oppSize');
export const avgKey = (s: 'prim' | 'opp') => (s === 'prim' ? 'avgPrice' : 'oppAvg');

/** The id of an order an event says is over. */
export function deadOrderIdOf(order: unknown): string | null {
  if (!isRec(order)) return null;
  const id = str(order.id);
  if (!id) return null;
  const ends = (v: unknown) => ['CANCEL', 'EXPIRED', 'REJECT'].some((w) => up(v).startsWith(w));
  return ends(order.status) || ends(order.type) ? id : null;
}

export function reservationFilled(
  reservations: readonly { id: string; size: number }[],
  orderId: string,
  matched: number,
  tol = 0.01,
): boolean {
  return reservations.some((r) => r.id === orderId && r.size > 0 && matched >= r.size - tol);
}

export function remainderReason(f: { encheu: boolean; voceCancelou: boolean; venueCancelou: boolean; naLista: boolean }) {
  if (f.encheu) return 'encheu';
  if (f.voceCancelou) return 'voce-cancelou';
  if (f.venueCancelou) return 'polymarket-cancelou';
  if (f.naLista) return 'no-book';
  return 'sumiu-da-lista';
}
