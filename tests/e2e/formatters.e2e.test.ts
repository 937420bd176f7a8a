// Runs the formatter table inside Chromium: Intl data and number writing can
// differ between engines, so the cases of the unit tests run again in a real
// page built from the interface's own modules.
import { fileURLToPath } from 'node:url';
import { FORMAT_CASES } from '@app/formatCases';
import { startApp, type App } from './harness';
import { buildPage } from './harness/buildPage';

let app: App;

beforeAll(async () => {
  const root = await buildPage(fileURLToPath(new URL('./fixtures/formatters', import.meta.url)));
  app = await startApp({ root, withoutShell: true });
}, 120_000);
afterAll(() => app?.close());

test('the formatter table gives the same texts in Chromium', async () => {
  const page = await app.openWindow('main', '/');
  await page.waitForFunction(() => typeof window.formatResults === 'function');
  const got = await page.evaluate(() => window.formatResults());
  expect(got).toEqual(Object.fromEntries(FORMAT_CASES.map((c) => [c.name, c.want])));
});
