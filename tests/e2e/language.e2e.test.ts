import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startApp, type App } from './harness';
import { buildPage } from './harness/buildPage';

let app: App;

beforeAll(async () => {
  const root = await buildPage(fileURLToPath(new URL('./fixtures/language', import.meta.url)));
  app = await startApp({ root });
}, 120_000);
afterAll(() => app?.close());

const text = (page: Page, id: string) => page.getByTestId(id).textContent();

test('a language chosen in one window redraws the other at once, without a reload', async () => {
  const main = await app.openWindow('main', '/');
  const ladder = await app.openWindow('ladder-a', '/');
  await expect.poll(() => text(ladder, 'title')).toBe('Mercados');
  await ladder.evaluate(() => ((window as unknown as { loadedOnce: boolean }).loadedOnce = true));

  await main.getByRole('group', { name: 'Idioma', exact: true }).getByTitle('English').click();

  await expect.poll(() => text(ladder, 'title')).toBe('Markets');
  expect(await text(ladder, 'headline')).toBe('Order book offline');
  expect(await text(ladder, 'count')).toBe('1 open ladder');
  expect(
    await ladder.getByRole('group', { name: 'Language', exact: true }).getByTitle('English').getAttribute('aria-pressed'),
  ).toBe('true');
  expect(await ladder.evaluate(() => (window as unknown as { loadedOnce?: boolean }).loadedOnce)).toBe(true);

  await ladder
    .getByRole('button', { name: /Português/ })
    .first()
    .click();
  await expect.poll(() => text(main, 'title')).toBe('Mercados');
  expect(await text(main, 'count')).toBe('1 ladder aberta');
});
