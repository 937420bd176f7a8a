import { toNumber } from '../math/numbers';

/** A selection's odd as a menu shows it: 1/price with two decimals, or "—" without a price above 0. */
export function menuOdd(price: string | number): string {
  const p = toNumber(price);
  return Number.isFinite(p) && p > 0 ? (1 / p).toFixed(2) : '—';
}

/** A right click that neither shows the system menu nor reaches anything around it. */
export function swallowContextMenu(e: { preventDefault(): void; stopPropagation(): void }): void {
  e.preventDefault();
  e.stopPropagation();
}
