import { EQUAL_SIZE_TOL } from './constants';
import { toNumber, within, type Decimal } from './numbers';
import type { DataApiTrade, Fill } from './records';

/** Activity types that are not trades. */
export const ACTIVITY_TYPES = ['SPLIT', 'MERGE', 'REDEEM', 'CONVERSION'] as const;

export interface RealizedFromActivity {
  realized: number;
  sizeBy: Record<string, number>;
  costBy: Record<string, number>;
  /** A merge could not be matched against what was held. */
  aproximado?: true;
}

/** A merge must find this much of each token, less this slack. */
const MERGE_SLACK = 1e-6;

function timeOf(row: DataApiTrade): number {
  const t = toNumber(row.timestamp ?? row.time);
  return Number.isFinite(t) ? t : 0;
}

/**
 * Realized profit of a market rebuilt from its trades and merges, walked
 * oldest first with a running size and cost per token. Rows of one second
 * keep the order they were given in.
 */
export function realizedFromActivity(rows: readonly DataApiTrade[]): RealizedFromActivity {
  const sizeBy: Record<string, number> = {};
  const costBy: Record<string, number> = {};
  let realized = 0;
  let aproximado = false;
  const avgOf = (token: string) => (sizeBy[token] > 0 ? costBy[token] / sizeBy[token] : 0);

  const ordered = rows
    .map((row, i) => ({ row, i, t: timeOf(row) }))
    .sort((a, b) => a.t - b.t || a.i - b.i)
    .map(({ row }) => row);

  for (const row of ordered) {
    if ((row.type ?? '').toUpperCase() === 'MERGE') {
      const m = toNumber(row.size);
      const held = Object.keys(sizeBy).filter((token) => sizeBy[token] > 0);
      if (!(m > 0) || held.length !== 2 || held.some((token) => sizeBy[token] < m - MERGE_SLACK)) {
        aproximado = true;
        continue;
      }
      realized += m - (avgOf(held[0]) + avgOf(held[1])) * m;
      for (const token of held) {
        const avg = avgOf(token);
        sizeBy[token] = Math.max(sizeBy[token] - m, 0);
        costBy[token] = avg * sizeBy[token];
      }
      continue;
    }
    const token = row.asset ?? row.token_id;
    const side = (row.side ?? '').toUpperCase();
    const size = toNumber(row.size);
    const price = toNumber(row.price);
    if (!token || !(size > 0) || !Number.isFinite(size) || !Number.isFinite(price)) continue;
    const held = sizeBy[token] ?? 0;
    if (side === 'BUY') {
      sizeBy[token] = held + size;
      costBy[token] = (costBy[token] ?? 0) + size * price;
    } else if (side === 'SELL') {
      const avg = avgOf(token);
      realized += (price - avg) * Math.min(size, held);
      sizeBy[token] = Math.max(held - size, 0);
      costBy[token] = avg * sizeBy[token];
    }
  }
  return aproximado ? { realized, sizeBy, costBy, aproximado: true } : { realized, sizeBy, costBy };
}

export interface PositionRow {
  asset?: string;
  token_id?: string;
  size?: Decimal;
  avgPrice?: Decimal;
  avg_price?: Decimal;
}

export interface MergedPosition {
  token_id: string;
  size: Decimal | undefined;
  avg_price: Decimal | undefined;
}

/**
 * Server positions with the average rebuilt from activity wherever the
 * activity accounts for the whole position.
 */
export function mergePositions(
  positionRows: readonly PositionRow[],
  activity: Pick<RealizedFromActivity, 'sizeBy' | 'costBy'>,
): MergedPosition[] {
  return positionRows.map((row) => {
    const token = (row.asset ?? row.token_id) as string;
    const own = activity.sizeBy[token] ?? 0;
    const agrees = own > 0 && within(toNumber(row.size), own, EQUAL_SIZE_TOL);
    return {
      token_id: token,
      size: row.size,
      avg_price: agrees ? activity.costBy[token] / own : (row.avgPrice ?? row.avg_price),
    };
  });
}

const fix6 = (v: Decimal | undefined) => toNumber(v).toFixed(6);

function tradeKey(t: DataApiTrade): string {
  return [t.transaction_hash ?? '', t.token_id ?? t.asset ?? '', (t.side ?? '').toUpperCase(), fix6(t.size), fix6(t.price)].join(
    '|',
  );
}

function fillKey(f: Fill): string {
  return [f.hash ?? '', f.asset, f.side.toUpperCase(), fix6(f.size), fix6(f.price)].join('|');
}

function countKeys(trades: readonly DataApiTrade[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const t of trades) counts.set(tradeKey(t), (counts.get(tradeKey(t)) ?? 0) + 1);
  return counts;
}

function take(counts: Map<string, number>, key: string): boolean {
  const n = counts.get(key) ?? 0;
  if (n <= 0) return false;
  counts.set(key, n - 1);
  return true;
}

/**
 * Marks fills as taker or maker from the account's full trade list and its
 * taker-only list; each trade tags at most one fill.
 */
export function tagTakerMaker(
  fills: readonly Fill[],
  allTrades: readonly DataApiTrade[],
  takerTrades: readonly DataApiTrade[],
): Fill[] {
  const all = countKeys(allTrades);
  const taker = countKeys(takerTrades);
  return fills.map((fill) => {
    const key = fillKey(fill);
    if (take(taker, key)) {
      take(all, key);
      return { ...fill, taker: true };
    }
    if (take(all, key)) return { ...fill, taker: false };
    return { ...fill };
  });
}
