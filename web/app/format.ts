/**
 * Number and time formatters of the ladder, its frame and the chart.
 *
 * Writing with n decimals or n significant digits rounds the exact binary
 * value, a tie going to the larger magnitude — which is what `toFixed`,
 * `toPrecision` and Intl do, so values are never pre-rounded by scaling.
 * Only rounding to the nearest integer (halves towards +∞) goes through
 * `Math.round` first.
 */
import { currentLocale } from '@app/texts';

/** Rounded to the nearest integer, halves towards +∞, without a negative zero. */
function roundHalfUp(v: number): number {
  const r = Math.round(v);
  return r === 0 ? 0 : r;
}

/** One decimal with K or M; negative values are never abbreviated. */
export function formatCompact(v: number): string {
  if (v >= 1_000_000) return `${(v / 1_000_000).toFixed(1)}M`;
  if (v >= 1_000) return `${(v / 1_000).toFixed(1)}K`;
  return v.toFixed(0);
}

// Building a number format is far dearer than using one; depth cells format on every book update.
const integerFormats = new Map<string, Intl.NumberFormat>();

/** The nearest integer with the current language's digit grouping. */
export function formatInteger(v: number): string {
  const locale = currentLocale();
  let f = integerFormats.get(locale);
  if (!f) {
    f = new Intl.NumberFormat(locale, { maximumFractionDigits: 0, useGrouping: true });
    integerFormats.set(locale, f);
  }
  return f.format(roundHalfUp(v));
}

/** Four significant digits with K or M; empty for nothing. */
export function formatVolume(v: number): string {
  if (!Number.isFinite(v) || v <= 0) return '';
  if (v < 9_999.5) return String(roundHalfUp(v));
  const mega = v >= 999_950;
  const n = mega ? v / 1_000_000 : v / 1_000;
  return `${n >= 9_999.5 ? n.toFixed(0) : n.toPrecision(4)}${mega ? 'M' : 'K'}`;
}

export function formatDepth(v: number): string {
  return v >= 10_000 ? formatCompact(v) : formatInteger(v);
}

/** Whole dollars from 1,000 up, else cents; no digit grouping. */
export function formatUsd(v: number, plus = false): string {
  const a = Math.abs(v);
  const text = `$${a >= 1_000 ? a.toFixed(0) : a.toFixed(2)}`;
  if (v < 0) return `-${text}`;
  return plus ? `+${text}` : text;
}

export type Sign = 'flat' | 'up' | 'dn';

/** The sign attribute that the style sheet colours. */
export function signClass(v: number | null | undefined, tolerance = 0.005): Sign {
  if (v == null) return 'flat';
  if (typeof v !== 'number') return 'dn';
  if (Math.abs(v) < tolerance) return 'flat';
  return v > 0 ? 'up' : 'dn';
}

/** Age of a Unix time (seconds) as of `nowSeconds`: "12s", "5m", "3h", "2d"; the future is "0s". */
export function formatAge(t: number | null | undefined, nowSeconds: number = Date.now() / 1000): string {
  if (t == null || t === 0 || !Number.isFinite(t)) return '';
  const s = Math.max(0, Math.floor(nowSeconds - t));
  if (s < 60) return `${s}s`;
  const m = Math.floor(s / 60);
  if (m < 60) return `${m}m`;
  const h = Math.floor(m / 60);
  if (h < 24) return `${h}h`;
  return `${Math.floor(h / 24)}d`;
}
