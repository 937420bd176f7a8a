// Benchmark of the order-book store's frame path, in Node and in headless
// Chromium, with the bare JSON.parse of the same frames as the reference.
//   cd web && node bench/run-book-bench.mjs   (BENCH_FRAMES=n to change the count)
import { buildBench, loadBench, runInChromium } from './benchPage.mjs';

const out = await buildBench('bookStoreBench.ts');
const fmt = (f) =>
  [
    `  frames ${f.frames} in batches of ${f.batch}`,
    `  parse + normalise + apply: median ${f.perFrameUs.median.toFixed(2)} µs/frame, p99 ${f.perFrameUs.p99.toFixed(2)} µs/frame`,
    `  bare JSON.parse:           median ${f.parsePerFrameUs.median.toFixed(2)} µs/frame, p99 ${f.parsePerFrameUs.p99.toFixed(2)} µs/frame`,
    `  sustained: ${Math.round(f.framesPerSecond).toLocaleString('en-US')} frames/s (parse alone ${Math.round(f.parseFramesPerSecond).toLocaleString('en-US')} frames/s)`,
    `  total ÷ parse: ${f.ratio.toFixed(2)}`,
    `  goal 20,000 frames/s: ${f.framesPerSecond >= 20_000 ? 'met' : 'NOT met'}`,
  ].join('\n');

const FRAMES = Number(process.env.BENCH_FRAMES ?? 200_000);
const { runBookStoreBench } = await loadBench(out);
console.log('Node ' + process.version);
console.log(fmt(await runBookStoreBench({ frames: FRAMES })));
console.log(fmt(await runInChromium(out, `bench.runBookStoreBench({ frames: ${FRAMES} })`)));
