import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startApp, type App } from './harness';
import { buildPage } from './harness/buildPage';

// Screenshots for a person to look at; not compared by the tests.
const SHOTS = fileURLToPath(new URL('./.artifacts/', import.meta.url));

let app: App;

beforeAll(async () => {
  const root = await buildPage(fileURLToPath(new URL('./fixtures/kit', import.meta.url)));
  app = await startApp({ root, viewport: { width: 900, height: 600 } });
  mkdirSync(SHOTS, { recursive: true });
}, 120_000);
afterAll(() => app?.close());

const toastEl = (page: Page) => page.locator('li[data-state]');

describe('preferences across windows', () => {
  it('a save in one window reaches the other at once; clearing storage resets it to the defaults', async () => {
    const a = await app.openWindow('main', '/?view=prefs');
    const b = await app.openWindow('ladder-b', '/?view=prefs');
    await expectText(b, '0');
    await a.evaluate(() => window.fixture.save(5));
    await expectText(a, '5');
    await expectText(b, '5');
    await b.evaluate(() => localStorage.clear());
    await expectText(a, '0');
    await a.close();
    await b.close();
  });

  async function expectText(page: Page, text: string) {
    await page
      .getByTestId('pref')
      .filter({ hasText: new RegExp(`^${text}$`) })
      .waitFor({ timeout: 5_000 });
  }
});

describe('toasts in a real browser', () => {
  let page: Page;
  beforeAll(async () => {
    page = await app.openWindow('toasts', '/?view=none');
  });
  afterAll(() => page.close());

  it('draws the default and destructive variants in the bottom right corner', async () => {
    await page.evaluate(() =>
      window.fixture.toast({ title: 'Ordem enviada', description: 'Compra de 10 cotas a 0,45 aceita pela corretora.' }),
    );
    const box = (await toastEl(page).boundingBox())!;
    expect(box.x + box.width).toBeGreaterThan(880);
    expect(box.y + box.height).toBeGreaterThan(580);
    expect(box.width).toBeLessThanOrEqual(300);
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${SHOTS}toast-default.png` });

    await page.evaluate(() =>
      window.fixture.toast({
        title: 'Falha ao cancelar',
        description: '<b>400</b>|order not found — um texto do servidor bem longo que quebra em duas linhas',
        variant: 'destructive',
      }),
    );
    expect(await toastEl(page).count()).toBe(1);
    expect(await page.locator('li b').count()).toBe(0);
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${SHOTS}toast-destructive.png` });
  });

  it('closes by itself after 2.5 s', async () => {
    await page.evaluate(() => window.fixture.toast({ title: 'some' }));
    await toastEl(page).waitFor({ state: 'visible' });
    await toastEl(page).waitFor({ state: 'detached', timeout: 6_000 });
  });

  it('closes on a swipe to the right', async () => {
    await page.evaluate(() => window.fixture.toast({ title: 'arraste' }));
    await page.waitForTimeout(300); // let it slide in
    const box = (await toastEl(page).boundingBox())!;
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + 20, y);
    await page.mouse.down();
    for (let dx = 10; dx <= 150; dx += 10) await page.mouse.move(box.x + 20 + dx, y);
    await page.mouse.up();
    await toastEl(page).waitFor({ state: 'detached', timeout: 2_000 });
  });

  it('closes on Escape while it has focus', async () => {
    await page.evaluate(() => window.fixture.toast({ title: 'escape' }));
    await toastEl(page).focus();
    await page.keyboard.press('Escape');
    await toastEl(page).waitFor({ state: 'detached', timeout: 2_000 });
  });
});

describe('the dialog in a real browser', () => {
  let page: Page;
  beforeAll(async () => {
    page = await app.openWindow('dialog', '/?view=dialog');
  });
  afterAll(() => page.close());

  const dialog = () => page.getByRole('dialog');
  const closeRequests = () => page.evaluate(() => window.fixture.closeRequests.slice());

  it('keeps focus inside, and asks its caller to close on Escape', async () => {
    await page.getByRole('button', { name: 'abrir' }).click();
    await dialog().waitFor();
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${SHOTS}dialog.png` });
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press('Tab');
      expect(await page.evaluate(() => !!document.activeElement?.closest('[role=dialog]'))).toBe(true);
    }
    expect(await dialog().getByRole('button', { name: 'Fechar' }).count()).toBe(1);
    await page.keyboard.press('Escape');
    await dialog().waitFor({ state: 'detached' });
    expect(await closeRequests()).toEqual([false]);
  });

  it('asks to close on a press outside the panel', async () => {
    await page.getByRole('button', { name: 'abrir' }).click();
    await dialog().waitFor();
    await page.mouse.click(10, 10);
    await dialog().waitFor({ state: 'detached' });
    expect(await closeRequests()).toEqual([false, false]);
  });
});

it('draws the button variants and the card', async () => {
  const page = await app.openWindow('buttons', '/?view=buttons');
  const grid = page.getByTestId('buttons');
  await grid.waitFor();
  await page.getByRole('button', { name: 'secondary' }).first().hover();
  await grid.screenshot({ path: `${SHOTS}buttons.png` });
  const heights = await page.evaluate(() =>
    ['default', 'sm', 'lg'].map(
      (_, i) => (document.querySelectorAll('[data-testid=buttons] > div:first-child > button')[i] as HTMLElement).offsetHeight,
    ),
  );
  expect(heights).toEqual([36, 32, 40]);
  const disabled = page.getByRole('button', { name: 'off' }).first();
  expect(await disabled.evaluate((b) => [getComputedStyle(b).opacity, getComputedStyle(b).pointerEvents])).toEqual([
    '0.5',
    'none',
  ]);
  await page.close();
});
