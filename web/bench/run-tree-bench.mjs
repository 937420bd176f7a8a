// Benchmark of the markets tree's rebuild, in Node and in headless Chromium,
// with the bare JSON.parse of the same events as the reference.
//   cd web && node bench/run-tree-bench.mjs   (BENCH_EVENTS=n to change the count)
import { buildBench, loadBench, runInChromium } from './benchPage.mjs';

const out = await buildBench('marketsTreeBench.ts');
const fmt = (f) =>
  [
    `  ${f.events} events, ${f.runs} runs`,
    `  tree rebuild (filters, games, leagues, sports, favourites, sort): median ${f.rebuildMs.median.toFixed(2)} ms, p99 ${f.rebuildMs.p99.toFixed(2)} ms`,
    `    of which filters and sports order ${f.filterMs.median.toFixed(2)} ms, tree ${f.treeMs.median.toFixed(2)} ms (medians of each)`,
    `  bare JSON.parse of the same events:                             median ${f.parseMs.median.toFixed(2)} ms, p99 ${f.parseMs.p99.toFixed(2)} ms`,
    `  rebuild ÷ parse: ${f.ratio.toFixed(2)}`,
    `  goal one frame (16.7 ms) at the median: ${f.rebuildMs.median <= 16.7 ? 'met' : 'NOT met'}`,
  ].join('\n');

const EVENTS = Number(process.env.BENCH_EVENTS ?? 5_000);
const { runTreeBench } = await loadBench(out);
console.log('Node ' + process.version);
console.log(fmt(await runTreeBench({ events: EVENTS })));
console.log(fmt(await runInChromium(out, `bench.runTreeBench({ events: ${EVENTS} })`)));
