import type { Page } from 'playwright-core';
import { startApp, type App } from './harness';

const TERMS = JSON.stringify({ version: '2026-07-29', acceptedAt: 1700000000000 });
const path = (page: Page) => new URL(page.url()).pathname;

async function landsOn(page: Page, target: string) {
  await page.waitForURL((u) => u.pathname === target, { timeout: 10_000 });
}

describe('the main window starts on "/" and decides', () => {
  let app: App | undefined;
  afterEach(async () => {
    await app?.close();
    app = undefined;
  });

  it('first start, nothing armed: /settings', async () => {
    app = await startApp();
    const main = await app.openWindow('main', '/');
    await landsOn(main, '/settings');
    expect(app.shell.calls.map((c) => c.name)).not.toContain('has_l2_creds');
  });

  it('key and credentials restored from the credential store, terms accepted earlier: /markets, and back does not return to "/"', async () => {
    app = await startApp({ remembered: { 'signing-key': '0x' + '1'.repeat(64), 'l2-creds': '{"key":"k"}' } });
    const main = await app.openWindow('main', '/settings');
    await main.evaluate((t) => localStorage.setItem('velatrix_terms', t), TERMS);
    await main.evaluate(() => {
      history.pushState(null, '', '/');
      dispatchEvent(new PopStateEvent('popstate'));
    });
    await landsOn(main, '/markets');
    await main.goBack();
    await landsOn(main, '/settings');
  });

  it('terms not accepted: /settings even with everything armed', async () => {
    app = await startApp({ remembered: { 'signing-key': '0x' + '1'.repeat(64), 'l2-creds': '{"key":"k"}' } });
    const main = await app.openWindow('main', '/');
    await landsOn(main, '/settings');
  });

  it('a plain browser without the shell: /settings', async () => {
    app = await startApp({ withoutShell: true });
    const main = await app.openWindow('main', '/');
    await landsOn(main, '/settings');
  });

  it('a path no route matches ends on /markets by way of "/"', async () => {
    app = await startApp({ remembered: { 'signing-key': '0x' + '1'.repeat(64), 'l2-creds': '{"key":"k"}' } });
    const main = await app.openWindow('main', '/settings');
    await main.evaluate((t) => localStorage.setItem('velatrix_terms', t), TERMS);
    await main.goto(`${app.url}/qualquer/coisa?x=1`);
    await landsOn(main, '/markets');
    // A ladder window stays on its own route and draws no corner toasts.
    const ladder = await app.openWindow('ladder-1', '/ladder?token=123');
    await ladder.waitForLoadState('networkidle');
    expect(path(ladder)).toBe('/ladder');
    expect(await ladder.locator('[role=region] ol').count()).toBe(0);
    expect(await main.locator('[role=region] ol').count()).toBe(1);
  });
});
