// Benchmark of the order-book store's frame path, in Node and in headless
// Chromium, with the bare JSON.parse of the same frames as the reference.
//   cd web && node bench/run-book-bench.mjs   (BENCH_FRAMES=n to change the count)
import { mkdtempSync, rmSync, writeFileSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build, loadConfigFromFile } from 'vite';
import { chromium } from 'playwright-core';

const here = fileURLToPath(new URL('.', import.meta.url));
const out = mkdtempSync(join(tmpdir(), 'book-bench-'));
// The interface's own module aliases, from its build configuration.
const { config } = await loadConfigFromFile({ command: 'build', mode: 'production' }, join(here, '..', 'vite.config.ts'));

await build({
  configFile: false,
  logLevel: 'warn',
  resolve: { alias: config.resolve.alias },
  define: { 'process.env.NODE_ENV': JSON.stringify('production') },
  build: {
    outDir: out,
    emptyOutDir: true,
    target: 'es2022',
    minify: true,
    lib: { entry: join(here, 'bookStoreBench.ts'), formats: ['es'], fileName: () => 'bench.js' },
  },
});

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
const { runBookStoreBench } = await import(pathToFileURL(join(out, 'bench.js')).href);
console.log('Node ' + process.version);
console.log(fmt(await runBookStoreBench({ frames: FRAMES })));

writeFileSync(
  join(out, 'index.html'),
  '<!doctype html><meta charset="utf-8"><script type="module">import { runBookStoreBench } from "./bench.js"; window.result = runBookStoreBench({ frames: Number(location.hash.slice(1)) });</script>',
);
const server = createServer((req, res) => {
  const file = req.url === '/' ? 'index.html' : req.url.slice(1);
  try {
    const body = readFileSync(join(out, file));
    res.writeHead(200, { 'content-type': file.endsWith('.js') ? 'text/javascript' : 'text/html' }).end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const browser = await chromium.launch({
  executablePath: process.env.VELATRIX_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-dev-shm-usage'],
});
try {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/#${FRAMES}`);
  await page.waitForFunction(() => window.result !== undefined, null, { timeout: 600_000 });
  const figures = await page.evaluate(() => window.result);
  console.log('Chromium ' + browser.version());
  console.log(fmt(figures));
} finally {
  await browser.close();
  server.close();
  rmSync(out, { recursive: true, force: true });
}
