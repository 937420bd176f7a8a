/** Number writing that text entries share; each table passes its own locale. */

export type TextLocale = 'pt-BR' | 'en-US';

/** A whole number with the locale's digit grouping. */
export function grouped(n: number, locale: TextLocale): string {
  return new Intl.NumberFormat(locale, { maximumFractionDigits: 0, useGrouping: true }).format(n);
}

/** Two decimals with the locale's decimal sign (no grouping below 1,000). */
export function twoDecimals(n: number, locale: TextLocale): string {
  return new Intl.NumberFormat(locale, { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(n);
}

/** An amount of money as the balance notices write it: whole from 100 up (rounded up), else two decimals. */
export function shortfall(n: number, locale: TextLocale): string {
  return n >= 100 ? grouped(Math.ceil(n), locale) : twoDecimals(n, locale);
}
