// Runs the formatter table inside Chromium: Intl data and number writing can
// differ between engines, so the same cases as the unit tests run on a
// bundle of the formatters in a real page.
import { build, type Rollup } from 'vite';
import { chromium, type Browser, type Page } from 'playwright-core';
import { fileURLToPath } from 'node:url';
import { aliases } from '../../web/aliases';
import { FORMAT_CASES } from '@app/formatCases';

const ORIGIN = 'http://formatters.test';
const entry = fileURLToPath(new URL('../../web/app/formatCases.browser.ts', import.meta.url));

let browser: Browser;
let page: Page;

beforeAll(async () => {
  const out = (await build({
    configFile: false,
    logLevel: 'silent',
    resolve: { alias: aliases },
    // React comes in through the language store; it reads the mode from here.
    define: { 'process.env.NODE_ENV': JSON.stringify('production') },
    build: { write: false, lib: { entry, formats: ['iife'], name: 'formatCases', fileName: 'f' }, minify: false },
  })) as Rollup.RollupOutput[];
  const code = out[0].output[0].code;
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
  page = await browser.newPage();
  // A real origin, so local storage (the language) works.
  await page.route(`${ORIGIN}/**`, (route) =>
    route.fulfill({ contentType: 'text/html', body: '<!doctype html><html lang="pt-BR"><body></body></html>' }),
  );
  await page.goto(`${ORIGIN}/`);
  await page.addScriptTag({ content: code });
});

afterAll(async () => {
  await browser?.close();
});

test('the formatter table gives the same texts in Chromium', async () => {
  const got = await page.evaluate(() => (window as unknown as { formatCases: { runAll(): Record<string, string> } }).formatCases.runAll());
  const want = Object.fromEntries(FORMAT_CASES.map((c) => [c.name, c.want]));
  expect(got).toEqual(want);
});
