import { mkdirSync, rmSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startApp, type App } from './harness';
import { buildPage } from './harness/buildPage';
import { startPeers, type Peers } from '@peers/peers';
import { diagData } from '@peers/clientModules';

// The health readings in Chromium, several pages sharing one profile as the
// program's windows do, against the loopback status page, region check, CLOB
// and vendor server.
const SHOTS = fileURLToPath(new URL('./.artifacts/', import.meta.url));

let peers: Peers;
let app: App;
let root: string;

beforeAll(async () => {
  peers = await startPeers();
  root = await buildPage(fileURLToPath(new URL('./fixtures/health', import.meta.url)));
  app = await startApp({ root, args: peers.chromiumArgs(), viewport: { width: 460, height: 640 } });
  mkdirSync(SHOTS, { recursive: true });
}, 120_000);
afterAll(async () => {
  await app?.close();
  await peers?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});
beforeEach(() => peers.reset());

const status = (p: Page) => p.getByTestId('status');
const geoblock = { blocked: true, country: 'US', region: 'NY' };

async function fresh(label: string, view: string): Promise<Page> {
  const page = await app.openWindow(label, `/?view=${view}`);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  return page;
}

describe('exchange state across windows', () => {
  it('a refusal in one window turns the other to fora (ours); two refusals within 180 s log once', async () => {
    const ladder = await fresh('ladder-a', 'none');
    const markets = await app.openWindow('main', '/?view=none');
    await expectText(markets, 'ok');
    await ladder.evaluate(() => window.healthFixture.noteExchangeRefusal('Service Unavailable'));
    await expectText(markets, 'fora nosso');
    await ladder.evaluate(() => window.healthFixture.noteExchangeRefusal('service unavailable'));
    expect(diagData(await ladder.evaluate(() => window.healthFixture.dump()), 'corretora.fora')).toHaveLength(1);
    await ladder.close();
    await markets.close();
  });
});

describe('region verdict across windows', () => {
  it("a check in one window, then another window's start and focus within the minute, make one request", async () => {
    peers.state.health.geoblock = { blocked: false, country: 'BR', region: 'SP' };
    const a = await fresh('main', 'badge');
    await expect.poll(() => a.evaluate(() => localStorage.getItem('velatrix_regiao'))).toContain('liberado');
    const checks = peers.find('site', 'GET', '/api/geoblock').length;
    const b = await app.openWindow('ladder-b', '/?view=badge');
    await b.waitForTimeout(200);
    await b.evaluate(() => window.dispatchEvent(new Event('focus')));
    await b.waitForTimeout(300);
    expect(peers.find('site', 'GET', '/api/geoblock')).toHaveLength(checks);
    await a.close();
    await b.close();
  });

  it('the badge opens its dialog by itself once per window life', async () => {
    peers.state.health.geoblock = { ...geoblock, country: 'UA', region: 'UA-14' };
    const page = await fresh('main', 'badge-auto');
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    await page.screenshot({ path: `${SHOTS}health-region-dialog.png` });
    await page.getByRole('button', { name: 'Entendi' }).click();
    await dialog.waitFor({ state: 'detached' });
    await page.screenshot({ path: `${SHOTS}health-region-badges-bloqueado.png` });
    // Another restricted reading in the same window life opens nothing by itself.
    await page.evaluate(() => window.healthFixture.refreshRegion(true));
    await page.waitForTimeout(300);
    expect(await dialog.count()).toBe(0);
    peers.state.health.geoblock = geoblock;
    await page.evaluate(() => window.healthFixture.refreshRegion(true));
    await page.getByRole('button', { name: 'US · Só fechar' }).first().waitFor();
    await page.screenshot({ path: `${SHOTS}health-region-badges-sofechar.png` });
    await page.close();
  });
});

describe('connection panel', () => {
  it('measures the CLOB on its own peer and the catalogue on the default server', async () => {
    peers.state.health.geoblock = { blocked: false, country: 'BR', region: 'SP' };
    const page = await fresh('main', 'panel');
    await page.locator('[data-row="polymarket"] [data-latest]', { hasText: ' ms' }).waitFor();
    await page.locator('[data-row="catalogo"] [data-value]', { hasText: ' ms' }).waitFor();
    // A warm-up then the first sample, both on the CLOB peer.
    expect(peers.find('clob', 'GET', '/time').length).toBeGreaterThanOrEqual(2);
    expect(new Set(peers.find('central', 'GET', '/auth/time').map((r) => r.server))).toEqual(new Set(['']));
    await page.locator('[data-headline="ok"]').waitFor();
    await page.screenshot({ path: `${SHOTS}health-panel-ok.png` });
    await page.close();
  });

  it('a slow CLOB is atencao; a hanging one shows no answer at 5 s and breaks the line', async () => {
    const page = await fresh('main', 'panel');
    await page.locator('[data-row="polymarket"] [data-latest]', { hasText: ' ms' }).waitFor();
    peers.queue('clob', 'GET', '/time', { delayMs: 700, body: 1 });
    const latest = page.locator('[data-row="polymarket"] [data-latest]');
    await expect
      .poll(async () => parseInt((await latest.textContent()) ?? '', 10), { timeout: 10_000 })
      .toBeGreaterThanOrEqual(700);
    expect(await latest.getAttribute('style')).toContain('rgb(245, 158, 11)');
    peers.queue('clob', 'GET', '/time', { hang: true });
    await page.locator('[data-row="polymarket"] [data-latest]', { hasText: 'sem resposta' }).waitFor({ timeout: 15_000 });
    await page.locator('[data-row="polymarket"] [data-latest]', { hasText: ' ms' }).waitFor({ timeout: 10_000 });
    expect(await page.locator('[data-row="polymarket"] path').count()).toBe(2);
    await page.screenshot({ path: `${SHOTS}health-panel-gap.png` });
    await page.close();
  });
});

async function expectText(page: Page, text: string) {
  await status(page)
    .filter({ hasText: new RegExp(`^${text}$`) })
    .waitFor({ timeout: 10_000 });
}
