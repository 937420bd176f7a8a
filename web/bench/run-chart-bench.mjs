// Benchmark of one live update of the price chart in headless Chromium,
// beside a bare Canvas 2D polyline of as many points in the same run.
//   cd web && node bench/run-chart-bench.mjs
import { buildBench, runInChromium } from './benchPage.mjs';

const ms = (s) => `median ${s.median.toFixed(3)} ms, max ${s.max.toFixed(3)} ms`;
const f = await runInChromium(await buildBench('chartBench.ts'), 'bench.runChartBench()');
console.log(
  [
    `  ${f.rows.toLocaleString('en-US')} history rows, ${f.live.toLocaleString('en-US')} live trades, ${f.runs} runs`,
    `  live update (points, buckets, draw): ${ms(f.updateMs)}`,
    `  with the history's points again:     ${ms(f.fullMs)}`,
    `  bare polyline of as many points:     ${ms(f.polylineMs)}`,
    `  live update ÷ polyline: ${f.ratio.toFixed(3)}`,
    `  goal under 4 ms: ${f.updateMs.median < 4 ? 'met' : 'NOT met'} (median)`,
  ].join('\n'),
);
