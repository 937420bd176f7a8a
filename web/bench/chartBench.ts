/**
 * One live update of the price chart, as the component does it when a batch
 * of live trades lands: the points (the memoised history points with the
 * live list), the buckets and the drawing, over 20,000 history rows and
 * 5,000 live trades. The reference is a bare polyline of as many points on
 * the same surface.
 */
import { chartBuckets, chartPoints, historyPoints, type LiveTrade } from '@market/chart/chartMath';
import { CHART_FALLBACK_COLORS, drawChart } from '@market/chart/draw';
import type { TradeRow } from '@market/volume/tradeHistory';

export interface ChartBenchFigures {
  rows: number;
  live: number;
  runs: number;
  updateMs: { median: number; max: number };
  fullMs: { median: number; max: number };
  polylineMs: { median: number; max: number };
  ratio: number;
}

const NOW = 1_800_000_000;

function fixture(rows: number, live: number): { history: TradeRow[]; trades: LiveTrade[] } {
  let seed = 11;
  const rnd = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  const history: TradeRow[] = [];
  for (let i = 0; i < rows; i++) {
    const mine = rnd() < 0.6;
    const p = Math.round((0.3 + 0.4 * rnd()) * 100) / 100;
    history.push({
      asset: mine ? 'tok' : 'opp',
      price: mine ? p : 1 - p,
      size: 1 + Math.round(rnd() * 500),
      timestamp: NOW - 3 * 86_400 + Math.floor(rnd() * 3 * 86_400),
    });
  }
  const trades: LiveTrade[] = [];
  for (let i = 0; i < live; i++)
    trades.push({ t: NOW + i * 0.1, preco: Math.round((0.3 + 0.4 * rnd()) * 100) / 100, size: 1 + Math.round(rnd() * 50) });
  return { history, trades };
}

const stats = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)], max: s[s.length - 1] };
};

export function runChartBench(opts: { rows?: number; live?: number; runs?: number } = {}): ChartBenchFigures {
  const rows = opts.rows ?? 20_000;
  const live = opts.live ?? 5_000;
  const runs = opts.runs ?? 200;
  const { history, trades } = fixture(rows, live);
  const canvas = document.createElement('canvas');
  const width = 420;
  const height = 140;
  const dpr = 2;
  canvas.width = width * dpr;
  canvas.height = height * dpr;
  document.body.append(canvas);
  const ctx = canvas.getContext('2d')!;
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  // Reading a pixel waits for the drawing to finish.
  const flush = () => ctx.getImageData(0, 0, 1, 1);

  const past = historyPoints(history, 'tok', 'opp');
  const update = (all: boolean) => {
    const hist = all ? historyPoints(history, 'tok', 'opp') : past;
    const points = chartPoints(hist, trades, 0);
    const { buckets } = chartBuckets(points, 'tudo', NOW + live * 0.1, { lastTradePrice: 0.55 });
    drawChart(ctx, width, height, buckets, CHART_FALLBACK_COLORS, { x: width / 2, y: height / 2 });
    flush();
  };
  const polyline = () => {
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, width, height);
    ctx.strokeStyle = '#d6303a';
    ctx.lineWidth = 1.5;
    ctx.beginPath();
    const n = rows + live;
    for (let i = 0; i < n; i++) {
      const x = (i / n) * width;
      // A price path: a slow swing with a little noise, as a real line has.
      const y = height / 2 + Math.sin(i / 500) * 30 + ((i * 7919) % 13) * 0.3;
      if (i === 0) ctx.moveTo(x, y);
      else ctx.lineTo(x, y);
    }
    ctx.stroke();
    flush();
  };

  const time = (fn: () => void) => {
    const out: number[] = [];
    for (let i = 0; i < 10; i++) fn();
    for (let i = 0; i < runs; i++) {
      const t0 = performance.now();
      fn();
      out.push(performance.now() - t0);
    }
    return stats(out);
  };
  const updateMs = time(() => update(false));
  const fullMs = time(() => update(true));
  const polylineMs = time(polyline);
  return { rows, live, runs, updateMs, fullMs, polylineMs, ratio: updateMs.median / polylineMs.median };
}
