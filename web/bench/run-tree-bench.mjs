// Benchmark of the markets tree's rebuild, in Node and in headless Chromium,
// with the bare JSON.parse of the same events as the reference.
//   cd web && node bench/run-tree-bench.mjs   (BENCH_EVENTS=n to change the count)
import { mkdtempSync, rmSync, writeFileSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build, loadConfigFromFile } from 'vite';
import { chromium } from 'playwright-core';

const here = fileURLToPath(new URL('.', import.meta.url));
const out = mkdtempSync(join(tmpdir(), 'tree-bench-'));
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
    lib: { entry: join(here, 'marketsTreeBench.ts'), formats: ['es'], fileName: () => 'bench.js' },
  },
});

const fmt = (f) =>
  [
    `  ${f.events} events, ${f.runs} runs`,
    `  tree rebuild (filters, games, leagues, sports, favourites, sort): median ${f.rebuildMs.median.toFixed(2)} ms, p99 ${f.rebuildMs.p99.toFixed(2)} ms`,
    `  bare JSON.parse of the same events:                             median ${f.parseMs.median.toFixed(2)} ms, p99 ${f.parseMs.p99.toFixed(2)} ms`,
    `  rebuild ÷ parse: ${f.ratio.toFixed(2)}`,
    `  goal one frame (16.7 ms) at the median: ${f.rebuildMs.median <= 16.7 ? 'met' : 'NOT met'}`,
  ].join('\n');

const EVENTS = Number(process.env.BENCH_EVENTS ?? 5_000);
const { runTreeBench } = await import(pathToFileURL(join(out, 'bench.js')).href);
console.log('Node ' + process.version);
console.log(fmt(await runTreeBench({ events: EVENTS })));

writeFileSync(
  join(out, 'index.html'),
  '<!doctype html><meta charset="utf-8"><script type="module">import { runTreeBench } from "./bench.js"; setTimeout(() => { window.result = runTreeBench({ events: Number(location.hash.slice(1)) }); }, 0);</script>',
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
  await page.goto(`http://127.0.0.1:${server.address().port}/#${EVENTS}`, { waitUntil: 'commit' });
  await page.waitForFunction(() => window.result !== undefined, null, { timeout: 600_000 });
  const figures = await page.evaluate(() => window.result);
  console.log('Chromium ' + browser.version());
  console.log(fmt(figures));
} finally {
  await browser.close();
  server.close();
  rmSync(out, { recursive: true, force: true });
}
