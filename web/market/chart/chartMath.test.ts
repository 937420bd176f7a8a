import { describe, expect, it } from 'vitest';
import type { TradeRow } from '@market/volume/tradeHistory';
import {
  bucketLabel,
  chartBuckets,
  chartPoints,
  gridStep,
  historyPoints,
  labelledBuckets,
  mergeTradeRows,
  oddsAxis,
  oddsLabel,
  type ChartPoint,
} from './chartMath';

const T = 'tok';
const O = 'opp';
const NOW = 1_800_000_000;
const row = (timestamp: number, price: number, size = 1, asset = T): TradeRow => ({ asset, price, size, timestamp });
const pt = (t: number, preco: number, size = 1): ChartPoint => ({ t, preco, size });

describe('points', () => {
  it("keeps this token's rows as they are and the opposite token's at 1 − price, by time", () => {
    const rows = [
      row(30, 0.4, 2, O),
      row(10, 0.55),
      row(20, 0, 1),
      row(21, 1),
      row(22, 0.5, 0),
      row(0, 0.5),
      row(25, 0.5, 1, 'other'),
    ];
    expect(historyPoints(rows, T, O)).toEqual([pt(10, 0.55), pt(30, 0.6, 2)]);
    expect(historyPoints(rows, T, '')).toEqual([pt(10, 0.55)]);
  });

  it("appends only the live trades newer than the last history point, on the exchange's clock", () => {
    const past = [pt(NOW, 0.5)];
    const live = [
      { t: NOW - 1, preco: 0.51, size: 1 },
      { t: NOW + 2, preco: 0.52, size: 1 },
    ];
    expect(chartPoints(past, live, null)).toEqual([pt(NOW, 0.5), pt(NOW + 2, 0.52)]);
    // Our clock 5 s slow: the first live trade really came 4 s after the history's last one.
    expect(chartPoints(past, live, 5)).toEqual([pt(NOW, 0.5), pt(NOW + 4, 0.51), pt(NOW + 7, 0.52)]);
    expect(chartPoints([], live, null)).toHaveLength(2);
  });

  it('drops refresh rows already present by timestamp, asset, price and size', () => {
    const prior = [row(1, 0.5), row(2, 0.5)];
    expect(mergeTradeRows(prior, [row(2, 0.5), row(2, 0.5, 2), row(3, 0.6), row(3, 0.6)])).toEqual([
      ...prior,
      row(2, 0.5, 2),
      row(3, 0.6),
    ]);
  });
});

describe('buckets', () => {
  it.each([
    ['10 minutes on "tudo" use 60 s buckets', [pt(NOW - 600, 0.5), pt(NOW, 0.5)], 'tudo', 60],
    ['3 days on "tudo" use 3,600 s buckets', [pt(NOW - 259_200, 0.5), pt(NOW, 0.5)], 'tudo', 3_600],
    ['a minute of trades still takes 60 s buckets', [pt(NOW - 5, 0.5), pt(NOW, 0.5)], 'tudo', 60],
    ['a year takes the widest, 86,400 s', [pt(NOW - 365 * 86_400, 0.5), pt(NOW, 0.5)], 'tudo', 86_400],
    ['"6h" measures from the range start', [pt(NOW - 86_400, 0.5), pt(NOW - 60, 0.5)], '6h', 300],
  ] as const)('%s', (_name, points, range, width) => {
    expect(chartBuckets(points, range, NOW).width).toBe(width);
  });

  it('on "15m" shows nothing when no trade is in the last 15 minutes', () => {
    expect(chartBuckets([pt(NOW - 1_000, 0.5)], '15m', NOW).buckets).toEqual([]);
  });

  it('on "15m" starts the line at the price before the range and steps at the trade 5 minutes ago', () => {
    const r = chartBuckets([pt(NOW - 3_600, 0.4), pt(NOW - 300, 0.5, 3)], '15m', NOW);
    const start = Math.floor((NOW - 900) / 60) * 60;
    expect(r.width).toBe(60);
    expect(r.buckets[0]).toEqual({ t: start, preco: 0.4, volume: 0 });
    const step = r.buckets.findIndex((b) => b.preco === 0.5);
    expect(r.buckets[step]).toEqual({ t: Math.floor((NOW - 300) / 60) * 60, preco: 0.5, volume: 3 });
    expect(r.buckets.slice(0, step).every((b) => b.preco === 0.4)).toBe(true);
    expect(r.buckets.at(-1)!.t).toBe(Math.floor((NOW - 300) / 60) * 60);
    expect(r.total).toBe(3);
  });

  it('sums sizes per bucket, or size × price in money mode, and carries the price across empty buckets', () => {
    const points = [pt(NOW - 600, 0.5, 2), pt(NOW - 590, 0.6, 4), pt(NOW - 400, 0.25, 8)];
    const shares = chartBuckets(points, 'tudo', NOW);
    expect(shares.buckets.map((b) => [b.preco, b.volume])).toEqual([
      [0.6, 6],
      [0.6, 0],
      [0.6, 0],
      [0.25, 8],
    ]);
    expect(chartBuckets(points, 'tudo', NOW, { emDinheiro: true }).total).toBeCloseTo(2 * 0.5 + 4 * 0.6 + 8 * 0.25);
  });

  it.each([
    [0.55, 0.55],
    [0.5, 0.5],
    [0, 0.5],
    [1, 0.5],
    [null, 0.5],
  ])("with the book's last price %s the line ends at %s", (ltp, end) => {
    const r = chartBuckets([pt(NOW - 100, 0.4), pt(NOW, 0.5)], 'tudo', NOW, { lastTradePrice: ltp });
    expect(r.buckets.at(-1)!.preco).toBe(end);
    expect(r.buckets[0].preco).toBe(0.4);
  });

  it('shows a live opposite trade at 0.40 as 0.60 of this token', () => {
    const past = historyPoints([row(NOW - 60, 0.5)], T, O);
    const r = chartBuckets(chartPoints(past, [{ t: NOW, preco: 1 - 0.4, size: 1 }], null), 'tudo', NOW);
    expect(r.buckets.at(-1)!.preco).toBeCloseTo(0.6);
  });

  it.each([
    [60, '1min'],
    [900, '15min'],
    [3_600, '1h'],
    [21_600, '6h'],
    [86_400, '1d'],
  ])('labels a %i s bucket "%s"', (w, label) => {
    expect(bucketLabel(w)).toBe(label);
  });
});

describe('axis and labels', () => {
  it('pads the odds axis and never goes below 1', () => {
    expect(
      oddsAxis([
        { t: 0, preco: 0.5, volume: 0 },
        { t: 1, preco: 0.25, volume: 0 },
      ]),
    ).toEqual({ min: 2 - 0.16, max: 4 + 0.16 });
    const flat = oddsAxis([{ t: 0, preco: 0.999, volume: 0 }]);
    expect(flat.min).toBe(1);
    expect(flat.max).toBeCloseTo((1 / 0.999) * 1.01, 9);
  });

  it.each([
    [1, 3, 56, 1],
    [1, 2.2, 56, 1],
    [1.8, 2.4, 100, 0.2],
    [1, 20, 120, 5],
    [2, 2.5, 280, 0.05],
  ])('steps %s..%s over %i px by %s', (min, max, h, step) => {
    expect(gridStep(min, max, h)).toBeCloseTo(step, 9);
  });

  it.each([
    [2.345, '2.35'],
    [12.34, '12.3'],
    [250, '250'],
  ])('writes odds %s as %s', (o, text) => {
    expect(oddsLabel(o)).toBe(text);
  });

  it('spreads two to five time labels', () => {
    expect(labelledBuckets(100, 300, false)).toEqual([0, 25, 50, 74, 99]);
    expect(labelledBuckets(100, 120, true)).toEqual([0, 99]);
    expect(labelledBuckets(3, 500, false)).toEqual([0, 1, 2]);
    expect(labelledBuckets(1, 500, false)).toEqual([0]);
  });
});
