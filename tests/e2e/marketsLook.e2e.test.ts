import { mkdirSync, rmSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { buildPage } from './harness/buildPage';
import { chromium } from 'playwright-core';
import { CHROMIUM_ARGS, CHROMIUM_PATH, startApp, type App } from './harness';

// The markets skin and stars across two windows, and pictures of the chart
// and the settings views (written to VELATRIX_SHOTS when it is set).
let outDir: string;
let app: App;
const shots = process.env.VELATRIX_SHOTS;

beforeAll(async () => {
  outDir = await buildPage(fileURLToPath(new URL('./fixtures/marketsLook', import.meta.url)));
  app = await startApp({ root: outDir, viewport: { width: 820, height: 900 } });
  if (shots) mkdirSync(shots, { recursive: true });
}, 120_000);

afterAll(async () => {
  await app?.close();
  if (outDir) rmSync(outDir, { recursive: true, force: true });
});

type Page = Awaited<ReturnType<App['openWindow']>>;
const probe = async (page: Page) => JSON.parse((await page.locator('#probe').textContent()) ?? '{}');

it('the dark switch pressed in one window darkens both skins in the other', async () => {
  const a = await app.openWindow('markets', '/?view=probe');
  const b = await app.openWindow('ladder-b', '/?view=probe');
  await a.waitForFunction(() => typeof window.applyDark === 'function');
  await a.evaluate(() => window.applyDark!(true));
  await expect.poll(() => probe(b), { timeout: 10_000 }).toMatchObject({ dark: true, ladderPaper: expect.any(String) });
  await a.evaluate(() => window.applyDark!(false));
  await expect.poll(() => probe(b), { timeout: 10_000 }).toMatchObject({ dark: false, ladderPaper: null });
});

it('a star toggled from a stale view keeps the star another window added', async () => {
  const a = await app.openWindow('markets-a', '/?view=probe');
  const b = await app.openWindow('markets-b', '/?view=probe');
  await a.waitForFunction(() => typeof window.staleToggle === 'function');
  await b.waitForFunction(() => typeof window.staleToggle === 'function');
  await b.evaluate(() => window.staleToggle!('league', 'nba'));
  // Another window's write reaches this window's storage a moment later.
  await a.waitForFunction(() => localStorage.getItem('velatrix_market_favorites')?.includes('nba'));
  await a.evaluate(() => window.staleToggle!('league', 'epl'));
  await expect.poll(() => probe(b), { timeout: 10_000 }).toMatchObject({ leagues: ['nba', 'epl'] });
  await expect.poll(() => probe(a), { timeout: 10_000 }).toMatchObject({ leagues: ['nba', 'epl'] });
});

describe('pictures', () => {
  // A plain browser of its own: twice as many device pixels as CSS pixels, as on a high-density screen.
  async function chart(skin: string, name: string) {
    const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });
    try {
      const ctx = await browser.newContext({ deviceScaleFactor: 2, viewport: { width: 400, height: 200 }, locale: 'pt-BR' });
      const page = await ctx.newPage();
      await page.goto(`${app.url}/?view=chart&skin=${skin}`);
      await page.waitForFunction(() => !document.querySelector('[data-testid="price-chart-message"]'));
      const canvas = page.getByTestId('price-chart-canvas');
      const box = (await canvas.boundingBox())!;
      await page.mouse.move(box.x + box.width * 0.6, box.y + box.height * 0.5);
      await page.waitForTimeout(100);
      const drawn = await canvas.evaluate((c: HTMLCanvasElement) => {
        const px = c.getContext('2d')!.getImageData(2, 2, 1, 1).data;
        return { size: [c.width, c.height, c.clientWidth, window.devicePixelRatio], paper: [...px.slice(0, 3)] };
      });
      if (shots) await page.screenshot({ path: `${shots}/${name}.png` });
      return drawn;
    } finally {
      await browser.close();
    }
  }

  it('draws the chart at pixel ratio 2 in the default and dark skins', async () => {
    const light = await chart('padrao', 'chart-default');
    const [w, h, cw, ratio] = light.size;
    expect([ratio, w, h]).toEqual([2, cw * 2, 280]);
    expect(light.paper).toEqual([255, 255, 255]);
    const dark = await chart('escuro', 'chart-dark');
    expect(dark.paper.every((c) => c < 80)).toBe(true);
  });

  it('shows the skin editor with its preview and the scope picker', async () => {
    const page = await app.context.newPage();
    await page.goto(`${app.url}/?view=settings`);
    await page.getByTestId('markets-skin-preview').waitFor();
    await page
      .getByRole('button', { name: /Escuro/ })
      .first()
      .click();
    await expect
      .poll(() => page.getByTestId('markets-skin-preview').evaluate((el) => getComputedStyle(el).backgroundColor))
      .toBe('rgb(22, 23, 25)');
    await page.getByRole('radio').nth(1).click();
    expect(await page.getByRole('radio').nth(1).getAttribute('aria-checked')).toBe('true');
    if (shots) await page.screenshot({ path: `${shots}/settings.png`, fullPage: true });
    await page.close();
  });
});
