/**
 * The price chart's arithmetic: points of this token from the history and
 * the live trades, time buckets over a range, the odds axis and the labels.
 * No drawing and no I/O here.
 */
import type { TradeRow } from '@market/volume/tradeHistory';
import { onExchangeClock } from '@market/volume/exchangeTime';

export type ChartRange = '15m' | '1h' | '6h' | 'tudo';

export const CHART_RANGES: readonly ChartRange[] = ['15m', '1h', '6h', 'tudo'];
export const RANGE_SECONDS: Readonly<Record<ChartRange, number>> = { '15m': 900, '1h': 3_600, '6h': 21_600, tudo: 0 };
export const BUCKET_WIDTHS: readonly number[] = [60, 120, 300, 600, 900, 1_800, 3_600, 7_200, 14_400, 21_600, 43_200, 86_400];
export const LIVE_MAX = 5_000;

export interface ChartPoint {
  t: number;
  preco: number;
  size: number;
}

export interface LiveTrade {
  /** Arrival, local unix seconds. */
  t: number;
  preco: number;
  size: number;
}

export interface ChartBucket {
  t: number;
  preco: number;
  volume: number;
}

export interface Bucketed {
  buckets: ChartBucket[];
  width: number;
  total: number;
}

const round6 = (x: number) => Math.round(x * 1e6) / 1e6;

export const tradeKey = (r: TradeRow) => `${r.timestamp}|${r.asset}|${r.price}|${r.size}`;

/** A refresh page laid on the history: rows already present (by key) are dropped, the rest appended. */
export function mergeTradeRows(prior: readonly TradeRow[], page: readonly TradeRow[]): TradeRow[] {
  const seen = new Set(prior.map(tradeKey));
  const out = [...prior];
  for (const r of page) {
    const k = tradeKey(r);
    if (seen.has(k)) continue;
    seen.add(k);
    out.push(r);
  }
  return out;
}

/** This token's points of the history, by time. */
export function historyPoints(rows: readonly TradeRow[], token: string, oposto: string): ChartPoint[] {
  const out: ChartPoint[] = [];
  for (const r of rows) {
    if (!(r.price > 0 && r.price < 1 && r.size > 0 && r.timestamp > 0)) continue;
    if (r.asset === token) out.push({ t: r.timestamp, preco: round6(r.price), size: r.size });
    else if (oposto !== '' && r.asset === oposto) out.push({ t: r.timestamp, preco: round6(1 - r.price), size: r.size });
  }
  out.sort((a, b) => a.t - b.t);
  return out;
}

/**
 * The history's points with the live trades newer than its last point, the
 * live times moved onto the exchange's clock when its offset is known.
 */
export function chartPoints(
  history: readonly ChartPoint[],
  live: readonly LiveTrade[],
  offsetSeconds: number | null,
): ChartPoint[] {
  const lastMs = history.length ? history[history.length - 1].t * 1000 : -Infinity;
  const out = history.slice();
  for (const l of live) {
    const ms = onExchangeClock(l.t * 1000, offsetSeconds);
    if (ms > lastMs && l.preco > 0 && l.preco < 1 && l.size > 0) out.push({ t: ms / 1000, preco: l.preco, size: l.size });
  }
  return out;
}

export function bucketWidth(span: number): number {
  const need = Math.max(60, span) / 100;
  return BUCKET_WIDTHS.find((w) => w >= need) ?? 86_400;
}

/**
 * Buckets of the points over a range ending at `nowSeconds`. Points are
 * sorted by time. In money mode a bucket's volume is in USDC.
 */
export function chartBuckets(
  points: readonly ChartPoint[],
  range: ChartRange,
  nowSeconds: number,
  opts: { emDinheiro?: boolean; lastTradePrice?: number | null } = {},
): Bucketed {
  const empty: Bucketed = { buckets: [], width: 0, total: 0 };
  if (points.length === 0) return empty;
  const t0 = range === 'tudo' ? 0 : nowSeconds - RANGE_SECONDS[range];
  const last = points[points.length - 1];
  const span = last.t - (t0 || points[0].t);
  const width = bucketWidth(span);
  let first = 0;
  if (t0) {
    while (first < points.length && points[first].t < t0) first += 1;
  }
  if (first >= points.length) return { ...empty, width };
  const start = Math.floor((t0 || points[first].t) / width) * width;
  const end = Math.floor(last.t / width) * width;
  let running = first > 0 ? points[first - 1].preco : points[first].preco;
  const buckets: ChartBucket[] = [];
  let total = 0;
  let i = first;
  for (let b = start; b <= end; b += width) {
    let volume = 0;
    let price: number | null = null;
    while (i < points.length && points[i].t < b + width) {
      const p = points[i];
      volume += opts.emDinheiro ? p.size * p.preco : p.size;
      price = p.preco;
      i += 1;
    }
    if (price !== null) running = price;
    buckets.push({ t: b, preco: running, volume });
    total += volume;
  }
  const ltp = opts.lastTradePrice;
  const tail = buckets[buckets.length - 1];
  if (ltp != null && ltp > 0 && ltp < 1 && ltp !== tail.preco) buckets[buckets.length - 1] = { ...tail, preco: ltp };
  return { buckets, width, total };
}

export function bucketLabel(width: number): string {
  if (width <= 0) return '';
  if (width >= 86_400) return `${width / 86_400}d`;
  if (width >= 3_600) return `${width / 3_600}h`;
  return `${width / 60}min`;
}

export const oddsOf = (p: number) => 1 / Math.min(0.999, Math.max(0.001, p));

/** The odds axis, higher odds on top. */
export function oddsAxis(buckets: readonly ChartBucket[]): { min: number; max: number } {
  let lo = Infinity;
  let hi = -Infinity;
  for (const b of buckets) {
    const o = oddsOf(b.preco);
    if (o < lo) lo = o;
    if (o > hi) hi = o;
  }
  const pad = Math.max((hi - lo) * 0.08, hi * 0.01);
  return { min: Math.max(1, lo - pad), max: hi + pad };
}

/** The grid step: the raw step raised to 1, 2, 2.5, 5 or 10 times its power of ten. */
export function gridStep(min: number, max: number, plotHeight: number): number {
  const n = Math.max(2, plotHeight / 28);
  const raw = (max - min) / n;
  if (!(raw > 0)) return 1;
  const pow = 10 ** Math.floor(Math.log10(raw));
  const nice = [1, 2, 2.5, 5, 10].find((m) => m * pow >= raw) ?? 10;
  return nice * pow;
}

export function oddsLabel(o: number): string {
  return o < 10 ? o.toFixed(2) : o < 100 ? o.toFixed(1) : o.toFixed(0);
}

const two = (n: number) => String(n).padStart(2, '0');

/** "HH:MM", with "DD/MM " in front when the chart spans more than a day. */
export function timeLabel(t: number, withDay: boolean): string {
  const d = new Date(t * 1000);
  const hm = `${two(d.getHours())}:${two(d.getMinutes())}`;
  return withDay ? `${two(d.getDate())}/${two(d.getMonth() + 1)} ${hm}` : hm;
}

/** The buckets that carry a time label: 2 to 5, evenly spread. */
export function labelledBuckets(count: number, plotWidth: number, spansDays: boolean): number[] {
  if (count <= 0) return [];
  if (count === 1) return [0];
  const n = Math.min(count, Math.max(2, Math.min(5, Math.floor(plotWidth / (spansDays ? 80 : 50)))));
  const out: number[] = [];
  for (let k = 0; k < n; k++) out.push(Math.round((k * (count - 1)) / (n - 1)));
  return [...new Set(out)];
}
