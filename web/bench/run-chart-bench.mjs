// Benchmark of one live update of the price chart in headless Chromium,
// beside a bare Canvas 2D polyline of as many points in the same run.
//   cd web && node bench/run-chart-bench.mjs
import { mkdtempSync, rmSync, writeFileSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, loadConfigFromFile } from 'vite';
import { chromium } from 'playwright-core';

const here = fileURLToPath(new URL('.', import.meta.url));
const out = mkdtempSync(join(tmpdir(), 'chart-bench-'));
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
    lib: { entry: join(here, 'chartBench.ts'), formats: ['es'], fileName: () => 'bench.js' },
  },
});

writeFileSync(
  join(out, 'index.html'),
  '<!doctype html><meta charset="utf-8"><body><script type="module">import { runChartBench } from "./bench.js"; setTimeout(() => { window.result = runChartBench(); }, 0);</script>',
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
const ms = (s) => `median ${s.median.toFixed(3)} ms, max ${s.max.toFixed(3)} ms`;
try {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'commit' });
  await page.waitForFunction(() => window.result !== undefined, null, { timeout: 600_000 });
  const f = await page.evaluate(() => window.result);
  console.log('Chromium ' + browser.version());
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
} finally {
  await browser.close();
  server.close();
  rmSync(out, { recursive: true, force: true });
}
