import { currentLocale, currentTexts } from '@app/texts';
import type { Money } from './types';

/** A money amount: a number ≥ 0, or a text that reads as one; anything else is no amount. */
function amount(v: unknown): number | null {
  if (typeof v === 'number') return Number.isFinite(v) && v >= 0 ? v : null;
  if (typeof v === 'string' && v.trim() !== '') {
    const n = Number(v);
    return Number.isFinite(n) && n >= 0 ? n : null;
  }
  return null;
}

/** The summed volume and liquidity of the records; each null when no record had one. */
export function moneyOf(records: Iterable<{ volume?: unknown; liquidity?: unknown } | null | undefined>): Money {
  let volume: number | null = null;
  let liquidez: number | null = null;
  for (const r of records) {
    if (!r) continue;
    const v = amount(r.volume);
    const l = amount(r.liquidity);
    if (v !== null) volume = (volume ?? 0) + v;
    if (l !== null) liquidez = (liquidez ?? 0) + l;
  }
  return { volume, liquidez };
}

// Below ten, one decimal written with a comma in both languages: these texts sit in
// narrow columns where one fixed style reads faster than the locale's.
function scaled(v: number): string {
  return v >= 10 ? String(Math.round(v)) : v.toFixed(1).replace('.', ',');
}

export function formatMoneyCompact(value: number | null): string {
  if (value == null) return '';
  if (value >= 1_000_000) return `$${scaled(value / 1_000_000)}M`;
  if (value >= 1_000) return `$${scaled(value / 1_000)}k`;
  return `$${Math.round(value)}`;
}

export function moneyTooltip(money: Money): string {
  const t = currentTexts().mercados;
  const fmt = new Intl.NumberFormat(currentLocale(), { maximumFractionDigits: 0 });
  const dollars = (v: number) => `$${fmt.format(v)}`;
  return [
    money.volume == null ? t.volumeNaoInformado : t.volumeNegociado(dollars(money.volume)),
    money.liquidez == null ? t.liquidezNaoInformada : t.liquidez(dollars(money.liquidez)),
  ].join('\n');
}
