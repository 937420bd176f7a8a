/** Draws the chart's buckets on a 2-D surface already scaled to CSS pixels. */
import { formatVolume } from '@app/format';
import { gridStep, labelledBuckets, oddsAxis, oddsLabel, oddsOf, timeLabel, type ChartBucket } from './chartMath';

export interface ChartColors {
  paper: string;
  ink: string;
  inkSoft: string;
  grid: string;
  inkFaint: string;
  font: string;
  line: string;
}

export const CHART_FALLBACK_COLORS: ChartColors = {
  paper: '#ffffff',
  ink: '#000000',
  inkSoft: '#505050',
  grid: '#c8c8c8',
  inkFaint: '#909090',
  font: 'Tahoma, sans-serif',
  line: '#d6303a',
};

/** The ladder skin's colours as the element sees them, with the chart's fallbacks. */
export function readChartColors(el: Element): ChartColors {
  const css = getComputedStyle(el);
  const v = (name: string, fallback: string) => css.getPropertyValue(name).trim() || fallback;
  const f = CHART_FALLBACK_COLORS;
  return {
    paper: v('--gt-paper', f.paper),
    ink: v('--gt-ink', f.ink),
    inkSoft: v('--gt-ink-soft', f.inkSoft),
    grid: v('--gt-grid-soft', f.grid),
    inkFaint: v('--gt-ink-faint', f.inkFaint),
    font: v('--gt-font', f.font),
    line: f.line,
  };
}

export const MARGIN = { left: 30, right: 34, top: 6, bottom: 14 };
export const MIN_WIDTH = 80;
export const MIN_HEIGHT = 40;

export interface ChartGeometry {
  width: number;
  height: number;
  plotW: number;
  plotH: number;
  slot: number;
}

export function geometry(width: number, height: number, count: number): ChartGeometry {
  const plotW = Math.max(0, width - MARGIN.left - MARGIN.right);
  const plotH = Math.max(0, height - MARGIN.top - MARGIN.bottom);
  return { width, height, plotW, plotH, slot: count > 0 ? plotW / count : plotW };
}

/** The bucket under a pointer at x (CSS px), or null off the plot. */
export function bucketAt(g: ChartGeometry, count: number, x: number, y: number): number | null {
  if (count === 0 || x < MARGIN.left || x > MARGIN.left + g.plotW || y < MARGIN.top || y > MARGIN.top + g.plotH) return null;
  return Math.min(count - 1, Math.max(0, Math.floor((x - MARGIN.left) / g.slot)));
}

export function drawChart(
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  buckets: readonly ChartBucket[],
  colors: ChartColors,
  hover: { x: number; y: number } | null,
): void {
  ctx.fillStyle = colors.paper;
  ctx.fillRect(0, 0, width, height);
  if (width < MIN_WIDTH || height < MIN_HEIGHT || buckets.length === 0) return;
  const g = geometry(width, height, buckets.length);
  const left = MARGIN.left;
  const top = MARGIN.top;
  const bottom = top + g.plotH;
  const right = left + g.plotW;
  const xOf = (i: number) => left + g.slot * (i + 0.5);
  const axis = oddsAxis(buckets);
  const yOf = (o: number) => top + ((axis.max - o) / (axis.max - axis.min || 1)) * g.plotH;

  // Grid and odds labels.
  const step = gridStep(axis.min, axis.max, g.plotH);
  ctx.font = `9px ${colors.font}`;
  ctx.textAlign = 'right';
  ctx.textBaseline = 'middle';
  ctx.strokeStyle = colors.grid;
  ctx.lineWidth = 1;
  ctx.fillStyle = colors.inkSoft;
  for (let o = Math.ceil(axis.min / step) * step; o <= axis.max + 1e-9; o += step) {
    const y = Math.round(yOf(o)) + 0.5;
    ctx.beginPath();
    ctx.moveTo(left, y);
    ctx.lineTo(right, y);
    ctx.stroke();
    ctx.fillText(oddsLabel(o), left - 3, y);
  }

  // Volume bars.
  let maxVol = 0;
  for (const b of buckets) if (b.volume > maxVol) maxVol = b.volume;
  if (maxVol > 0) {
    const barMax = g.plotH * 0.32;
    const barW = Math.max(1, g.slot * 0.7);
    ctx.globalAlpha = 0.55;
    ctx.fillStyle = colors.inkFaint;
    for (let i = 0; i < buckets.length; i++) {
      const v = buckets[i].volume;
      if (v <= 0) continue;
      const h = Math.max(1, (v / maxVol) * barMax);
      ctx.fillRect(xOf(i) - barW / 2, bottom - h, barW, h);
    }
    ctx.globalAlpha = 1;
    ctx.fillStyle = colors.inkSoft;
    ctx.textAlign = 'left';
    ctx.fillText(formatVolume(maxVol), right + 3, bottom - barMax);
  }

  // Price line.
  ctx.strokeStyle = colors.line;
  ctx.lineWidth = 1.5;
  ctx.lineJoin = 'round';
  ctx.lineCap = 'round';
  ctx.beginPath();
  for (let i = 0; i < buckets.length; i++) {
    const x = xOf(i);
    const y = yOf(oddsOf(buckets[i].preco));
    if (i === 0) ctx.moveTo(x, y);
    else ctx.lineTo(x, y);
  }
  if (buckets.length === 1) ctx.lineTo(xOf(0) + 0.01, yOf(oddsOf(buckets[0].preco)));
  ctx.stroke();

  // Last odds: a dashed line across and a box in the right margin.
  const lastOdds = oddsOf(buckets[buckets.length - 1].preco);
  const ly = yOf(lastOdds);
  ctx.setLineDash([3, 3]);
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.moveTo(left, ly);
  ctx.lineTo(right, ly);
  ctx.stroke();
  ctx.setLineDash([]);
  ctx.fillStyle = colors.line;
  ctx.fillRect(right + 1, ly - 6, MARGIN.right - 2, 12);
  ctx.fillStyle = '#ffffff';
  ctx.textAlign = 'center';
  ctx.fillText(oddsLabel(lastOdds), right + 1 + (MARGIN.right - 2) / 2, ly);

  // Time labels.
  const spansDays = buckets[buckets.length - 1].t - buckets[0].t > 86_400;
  ctx.fillStyle = colors.inkSoft;
  ctx.textBaseline = 'top';
  for (const i of labelledBuckets(buckets.length, g.plotW, spansDays)) {
    const text = timeLabel(buckets[i].t, spansDays);
    const w = ctx.measureText(text).width;
    const x = Math.min(right - w / 2, Math.max(left + w / 2, xOf(i)));
    ctx.textAlign = 'center';
    ctx.fillText(text, x, bottom + 2);
  }

  // Frame.
  ctx.strokeStyle = colors.inkSoft;
  ctx.lineWidth = 1;
  ctx.strokeRect(left + 0.5, top + 0.5, g.plotW - 1, g.plotH - 1);

  // Hover.
  const h = hover ? bucketAt(g, buckets.length, hover.x, hover.y) : null;
  if (h !== null) {
    const b = buckets[h];
    const x = xOf(h);
    const o = oddsOf(b.preco);
    ctx.strokeStyle = colors.inkSoft;
    ctx.beginPath();
    ctx.moveTo(Math.round(x) + 0.5, top);
    ctx.lineTo(Math.round(x) + 0.5, bottom);
    ctx.stroke();
    ctx.fillStyle = colors.line;
    ctx.beginPath();
    ctx.arc(x, yOf(o), 2.5, 0, Math.PI * 2);
    ctx.fill();
    const text = `${timeLabel(b.t, spansDays)} · ${oddsLabel(o)} · ${formatVolume(b.volume) || '0'}`;
    ctx.font = `bold 9px ${colors.font}`;
    const w = ctx.measureText(text).width + 8;
    const bx = Math.min(right - w, Math.max(left, x - w / 2));
    ctx.fillStyle = colors.paper;
    ctx.fillRect(bx, top + 1, w, 12);
    ctx.strokeStyle = colors.ink;
    ctx.strokeRect(bx + 0.5, top + 1.5, w - 1, 11);
    ctx.fillStyle = colors.ink;
    ctx.textAlign = 'left';
    ctx.textBaseline = 'middle';
    ctx.fillText(text, bx + 4, top + 7.5);
  }
}
