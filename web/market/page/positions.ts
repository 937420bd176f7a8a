/**
 * The trader's positions as the markets page lists them: one card per
 * data-API row (either key spelling), the active and settled lists, their
 * totals, and the money, cents and percentage texts.
 */
import { isRecord } from '@app/guards';
import { currentLocale } from '@app/texts';
import type { LadderTarget } from '@app/ladderTarget';

export interface PositionCard {
  tokenId: string;
  size: number;
  avgPrice: number;
  curPrice: number;
  invested: number;
  value: number;
  pnl: number;
  pctPnl: number;
  conditionId: string;
  eventId: string;
  oppTokenId: string;
  oppOutcome: string;
  title: string;
  outcome: string;
  icon: string;
  redeemable: boolean;
  endDate: string;
}

type Row = Record<string, unknown>;

function num(v: unknown): number {
  if (typeof v === 'number') return Number.isFinite(v) ? v : 0;
  if (typeof v === 'string' && v.trim() !== '') {
    const n = Number(v);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

const has = (row: Row, ...keys: string[]) => keys.find((k) => row[k] !== undefined && row[k] !== null);

function numOr(row: Row, keys: string[], fallback: () => number): number {
  const k = has(row, ...keys);
  return k === undefined ? fallback() : num(row[k]);
}

function text(row: Row, ...keys: string[]): string {
  const k = has(row, ...keys);
  if (k === undefined) return '';
  const v = row[k];
  return typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '';
}

/** A card for one row, or null without a token or a positive size. */
export function normalizePosition(raw: unknown): PositionCard | null {
  if (!isRecord(raw)) return null;
  const row = raw as Row;
  const tokenId = text(row, 'asset', 'token_id');
  const size = num(row.size);
  if (!tokenId || !(size > 0)) return null;
  const avgPrice = numOr(row, ['avgPrice', 'avg_price'], () => 0);
  const curPrice = numOr(row, ['curPrice', 'cur_price'], () => 0);
  const invested = numOr(row, ['initialValue', 'initial_value'], () => size * avgPrice);
  const value = numOr(row, ['currentValue', 'current_value'], () => size * curPrice);
  const pnl = numOr(row, ['cashPnl', 'cash_pnl'], () => value - invested);
  const pctPnl = numOr(row, ['percentPnl', 'percent_pnl'], () => (invested > 0 ? (pnl / invested) * 100 : 0));
  return {
    tokenId,
    size,
    avgPrice,
    curPrice,
    invested,
    value,
    pnl,
    pctPnl,
    conditionId: text(row, 'conditionId', 'condition_id'),
    eventId: text(row, 'eventId'),
    oppTokenId: text(row, 'oppositeAsset', 'opposite_token_id'),
    oppOutcome: text(row, 'oppositeOutcome', 'opposite_outcome'),
    title: text(row, 'title'),
    outcome: text(row, 'outcome'),
    icon: text(row, 'icon'),
    redeemable: row.redeemable === true,
    endDate: text(row, 'endDate'),
  };
}

export interface PositionTotals {
  invested: number;
  value: number;
  pnl: number;
  pct: number;
  count: number;
}

export interface PositionLists {
  active: PositionCard[];
  settled: PositionCard[];
  /** Settled positions worth at least a cent. */
  redeemableCount: number;
  totals: PositionTotals;
}

export function positionLists(rows: readonly unknown[]): PositionLists {
  const cards = rows.map(normalizePosition).filter((c): c is PositionCard => c !== null);
  const active = cards.filter((c) => !c.redeemable).sort((a, b) => b.value - a.value || b.invested - a.invested);
  const settled = cards.filter((c) => c.redeemable).sort((a, b) => b.value - a.value || Math.abs(b.pnl) - Math.abs(a.pnl));
  const invested = active.reduce((s, c) => s + c.invested, 0);
  const value = active.reduce((s, c) => s + c.value, 0);
  const pnl = active.reduce((s, c) => s + c.pnl, 0);
  return {
    active,
    settled,
    redeemableCount: settled.filter((c) => c.value >= 0.01).length,
    totals: { invested, value, pnl, pct: invested > 0 ? (pnl / invested) * 100 : 0, count: active.length },
  };
}

const fixed = (v: number, digits: number) =>
  new Intl.NumberFormat(currentLocale(), { minimumFractionDigits: digits, maximumFractionDigits: digits }).format(v);

/** "$1,234.50", "-$3.00", and "+$3.00" when a sign is asked for. */
export function moneyText(v: number, signed = false): string {
  const body = `$${fixed(Math.abs(v), 2)}`;
  if (v < 0 && Math.abs(v) >= 0.005) return `-${body}`;
  return signed && v > 0 ? `+${body}` : body;
}

/** A price as cents with one decimal: 0.553 → "55.3¢". */
export const centsText = (price: number) => `${fixed(price * 100, 1)}¢`;

export const percentText = (v: number) => `${v > 0 ? '+' : ''}${fixed(v, 2)}%`;

/** A position's ladder: "before — after · outcome" for a title holding a colon, else "title · outcome". */
export function positionTarget(card: PositionCard): LadderTarget {
  const at = card.title.indexOf(':');
  const name = at >= 0 ? `${card.title.slice(0, at).trim()} — ${card.title.slice(at + 1).trim()}` : card.title;
  const target: LadderTarget = { tokenId: card.tokenId, title: `${name} · ${card.outcome}` };
  if (card.oppTokenId) target.oppTokenId = card.oppTokenId;
  if (card.oppOutcome) target.oppLabel = card.oppOutcome;
  if (card.conditionId) target.conditionId = card.conditionId;
  if (card.eventId) target.eventId = card.eventId;
  return target;
}
