/**
 * What a refused sale's text says about the trader's shares: held by the
 * trader's own orders, still settling, really short, or a shown position
 * larger than the balance the exchange knows.
 */
import { SIZE_EPSILON } from '@ladder/math/constants';

export type SellRefusalKind = 'reservada' | 'incerta' | 'liquidando' | 'faltaCota';

/** Waits before a sale refused for reserved shares is sent again, one per attempt. */
export const SELL_RETRY_DELAYS_MS = [700, 1_200] as const;

/** Amounts in balance refusals are in units of 10⁻⁶ shares. */
const UNITS = 1e6;

const BALANCE_WORDS = /not enough balance|balance is not enough|sum of matched orders/i;
const NUMBER = '(-?\\d+(?:\\.\\d+)?)';

function amountAfter(text: string, label: string): number | null {
  const m = new RegExp(`${label}\\s*${NUMBER}`, 'i').exec(text);
  if (!m) return null;
  const v = Number(m[1]);
  return Number.isFinite(v) ? v / UNITS : null;
}

export function sellRefusalKind(text: string, ownTradeRecent: boolean): SellRefusalKind | null {
  if (!BALANCE_WORDS.test(text)) return null;
  const active = amountAfter(text, 'sum of active orders:') ?? 0;
  const matched = amountAfter(text, 'sum of matched orders:') ?? 0;
  if (active > 0 || matched > 0) return 'reservada';
  if (amountAfter(text, 'balance:') === null) return 'incerta';
  return ownTradeRecent ? 'liquidando' : 'faltaCota';
}

/** The kinds worth sending again once the trader's own orders may have let go of the shares. */
export function isSellRetryKind(kind: SellRefusalKind | null): boolean {
  return kind === 'reservada' || kind === 'incerta';
}

/** The share balance a plain balance refusal states; none when it states none, a negative one, or reserved amounts. */
export function balanceFromRefusal(text: string): number | null {
  if (!/not enough balance/i.test(text) || /sum of active orders/i.test(text)) return null;
  const balance = amountAfter(text, 'balance:');
  return balance === null || balance < 0 ? null : balance;
}

/** The balance to show instead, when the shown side is larger than it by more than a cent. */
export function phantomPositionSize(shown: number, balance: number): number | null {
  return shown > balance + SIZE_EPSILON ? balance : null;
}
