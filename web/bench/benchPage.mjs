// The shared half of the interface's benchmarks: build one bench module with
// the interface's aliases, run it in Node, and run it in a page of headless
// Chromium served from loopback.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build, loadConfigFromFile } from 'vite';
import { chromium } from 'playwright-core';

const here = fileURLToPath(new URL('.', import.meta.url));

/** Builds `entry` (a file beside this one) into a fresh folder as bench.js; returns the folder. */
export async function buildBench(entry) {
  const out = mkdtempSync(join(tmpdir(), 'velatrix-bench-'));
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
      lib: { entry: join(here, entry), formats: ['es'], fileName: () => 'bench.js' },
    },
  });
  return out;
}

/** The built bench module, loaded in Node. */
export function loadBench(out) {
  return import(pathToFileURL(join(out, 'bench.js')).href);
}

/**
 * Runs `call` (a script text that evaluates to the figures, with the module's
 * exports in scope as `bench`) in a Chromium page; prints the browser's
 * version and returns the figures. Removes the build folder afterwards.
 */
export async function runInChromium(out, call) {
  writeFileSync(
    join(out, 'index.html'),
    `<!doctype html><meta charset="utf-8"><body><script type="module">import * as bench from "./bench.js"; setTimeout(() => { window.result = ${call}; }, 0);</script>`,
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
    await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'commit' });
    await page.waitForFunction(() => window.result !== undefined, null, { timeout: 600_000 });
    const figures = await page.evaluate(() => window.result);
    console.log('Chromium ' + browser.version());
    return figures;
  } finally {
    await browser.close();
    server.close();
    rmSync(out, { recursive: true, force: true });
  }
}
