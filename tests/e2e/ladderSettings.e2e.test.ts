import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import { privateKeyToAccount } from '@account/testing/evm';
import { funderCandidates } from '@account/funders';
import { buildPage } from './harness/buildPage';
import { layPair, startApp, startLadderApp, storeLadderPrefs, twoLevelBook, type App } from './harness';

// The ladder head's menus against the catalogue peer, and the settings panel
// changing one ladder page while another follows, in Chromium.
const SHOTS = fileURLToPath(new URL('./.artifacts/', import.meta.url));
const ALFA = '77777777777777777771';
const BETA = '77777777777777777772';
const OVER25 = '77777777777777777773';
const UNDER25 = '77777777777777777774';
const OVER35 = '77777777777777777775';
const UNDER35 = '77777777777777777776';
const COND = `0x${'77'.repeat(32)}`;
const TITLE = 'Alfa x Beta — Quem vence? · Alfa';

const EVENT = {
  id: 7,
  slug: 'alfa-beta',
  title: 'Alfa x Beta',
  gameId: 'G7',
  markets: [
    {
      id: 'm1',
      question: 'Quem vence?',
      outcomes: '["Alfa","Beta"]',
      outcomePrices: '["0.42","0.58"]',
      clobTokenIds: `["${ALFA}","${BETA}"]`,
      conditionId: COND,
      sportsMarketType: 'moneyline',
    },
    {
      id: 'm2',
      question: 'Total 2.5',
      outcomes: '["Over","Under"]',
      outcomePrices: '["0.55","0.45"]',
      clobTokenIds: `["${OVER25}","${UNDER25}"]`,
      sportsMarketType: 'totals',
      line: 2.5,
    },
    {
      id: 'm3',
      question: 'Total 3.5',
      outcomes: '["Over","Under"]',
      outcomePrices: '["0.3","0.7"]',
      clobTokenIds: `["${OVER35}","${UNDER35}"]`,
      sportsMarketType: 'totals',
      line: 3.5,
    },
  ],
};

let peers: Peers;
let app: App;

beforeAll(async () => {
  peers = await startPeers();
  peers.state.catalogue.events = [EVENT];
  layPair(
    peers,
    { token: ALFA, opp: BETA, cond: COND },
    {
      market: { fd: { r: 0.02, e: 1, to: true } },
      book: twoLevelBook(),
    },
  );
  app = await startLadderApp(peers, { viewport: { width: 340, height: 900 } });
  await storeLadderPrefs(app, 'setup', { session: { ordersVisible: false, graficoVisivel: false } });
}, 120_000);

afterAll(async () => {
  await app?.close();
  await peers?.stop();
});

async function openLadder(label: string, token = ALFA, title = TITLE): Promise<Page> {
  const q = new URLSearchParams({
    token,
    opp: BETA,
    cond: COND,
    popup: 'true',
    title,
    ev: '7',
  });
  const page = await app.openWindow(label, `/ladder?${q}`);
  await page.waitForSelector('.gt-row');
  return page;
}

describe('the ladder head against the catalogue peer', () => {
  it("the market menu lists the peer's event and switches the window to another market", async () => {
    const page = await openLadder('menu-a');
    await page.locator('.gt-titlebar').click({ button: 'right' });
    const menu = page.locator('.gt-menu');
    await expect
      .poll(() => menu.locator('.gt-menu-group').allTextContents())
      .toEqual(['Vencedor / Match Odds', 'Totais (Over/Under)']);
    expect(await menu.locator('.gt-menu-market').allTextContents()).toEqual(['Match Odds', 'Total 2.5', 'Total 3.5']);
    expect(await menu.locator('.gt-menu-item[data-current="1"] .gt-menu-item-label').textContent()).toBe('Alfa');
    expect(peers.find('gamma', 'GET', '/events').length).toBeGreaterThan(0);
    await page.screenshot({ path: `${SHOTS}ladder-market-menu.png` });

    await menu.locator('.gt-menu-item', { hasText: 'Over' }).first().click();
    await expect.poll(() => new URL(page.url()).searchParams.get('token')).toBe(OVER25);
    await page.waitForSelector('.gt-row');
    expect(new URL(page.url()).searchParams.get('title')).toBe('Alfa x Beta — Total 2.5 · Over');
    // The totals have two lines: the arrows lead to the other one.
    await expect.poll(() => page.locator('.gt-seta[data-dir="up"]').getAttribute('title')).toBe('Linha maior: Total 3.5 · Over');
    await page.close();
  });

  it('the selection menu and the value-mode menu', async () => {
    const page = await openLadder('menu-b');
    await page.locator('button.gt-selhdr-name').click();
    await expect.poll(() => page.locator('.gt-vmenu .gt-vmenu-label').allTextContents()).toEqual(['Alfa', 'Beta']);
    expect(await page.locator('.gt-vmenu .gt-menu-item-odd').allTextContents()).toEqual(['2.38', '1.72']);
    await page.screenshot({ path: `${SHOTS}ladder-selection-menu.png` });
    await page.keyboard.press('Escape');
    await page.locator('.gt-sbtn').click();
    await page.locator('.gt-vmenu-item').first().waitFor();
    await page.screenshot({ path: `${SHOTS}ladder-value-mode-menu.png` });
    await page.locator('.gt-vmenu-item', { hasText: 'Stake' }).click();
    await expect.poll(() => page.locator('.gt-sbtn').getAttribute('data-mode')).toBe('stake');

    await page.close();
  });
});

describe('the settings panel across ladder pages', () => {
  it('a layout, skin or shortcut changed in one page applies at once in another', async () => {
    const a = await openLadder('set-a');
    const b = await openLadder('set-b');
    await a.locator('[data-btn="settings"]').click();
    const dialog = a.locator('[role="dialog"]');
    await dialog.waitFor();

    // Layout: hide the VOL column.
    expect(await b.locator('.gt-colhdr [data-col="vol"]').count()).toBe(1);
    await dialog.locator('[data-chip="vol"] [data-eye]').click();
    await expect.poll(() => b.locator('.gt-colhdr [data-col="vol"]').count()).toBe(0);
    await a.screenshot({
      path: `${SHOTS}ladder-settings-compact-grid.png`,
      fullPage: true,
    });

    // Skin: the row height.
    await dialog.locator('[data-tab="skin"]').click();
    await dialog.locator('input[type="range"]').nth(2).fill('30');
    await expect
      .poll(() =>
        b
          .locator('.gt-row')
          .first()
          .evaluate((el) => el.getBoundingClientRect().height),
      )
      .toBe(30);
    await a.screenshot({
      path: `${SHOTS}ladder-settings-compact-skin.png`,
      fullPage: true,
    });

    await dialog.locator('[data-tab="values"]').click();
    await a.screenshot({
      path: `${SHOTS}ladder-settings-compact-values.png`,
      fullPage: true,
    });

    // Shortcut: the settings key becomes K, captured in page A.
    await dialog.locator('[data-tab="keys"]').click();
    await dialog.locator('[data-action="openSettings"] [data-key-button]').click();
    await a.keyboard.press('Shift');
    await a.keyboard.press('k');
    await expect.poll(() => dialog.locator('[data-action="openSettings"] [data-key-button]').textContent()).toBe('K');
    await a.screenshot({
      path: `${SHOTS}ladder-settings-compact-keys.png`,
      fullPage: true,
    });
    await b.locator('.gt-colhdr').click();
    await b.keyboard.press(',');
    expect(await b.locator('[role="dialog"]').count()).toBe(0);
    await b.keyboard.press('k');
    await b.locator('[role="dialog"]').waitFor();

    // The overlay, outside the card, closes the dialog.
    await a.mouse.click(5, 890);
    await expect.poll(() => a.locator('[role="dialog"]').count()).toBe(0);
    await a.close();
    await b.close();
  });

  it('the settings page shows the panel at full size in its ladder tab', async () => {
    // The page shows its tabs to a connected trader.
    const key = `0x${'4b'.repeat(32)}` as const;
    app.shell.vault.signing_key = key;
    app.shell.vault.l2_creds = JSON.stringify({
      key: 'abcdef1234567890',
      secret: 'c2VjcmV0',
      passphrase: 'pass',
      funder: funderCandidates(privateKeyToAccount(key).address)[1].address,
      signatureType: 1,
    });
    const p = await app.openWindow('main', '/markets');
    await p.evaluate(() =>
      localStorage.setItem('velatrix_terms', JSON.stringify({ version: '2026-07-29', acceptedAt: 1_700_000_000_000 })),
    );
    await p.goto(new URL('/settings', app.url).href);
    await p.setViewportSize({ width: 900, height: 1000 });
    await p.getByRole('tab', { name: 'Ladder', exact: true }).click();
    const panel = p.locator('[data-ladder-settings="full"]');
    await panel.waitFor();
    for (const tab of ['grid', 'skin', 'values', 'keys']) {
      await panel.locator(`[data-tab="${tab}"]`).click();
      await panel.locator(`[data-tab-body="${tab}"]`).waitFor();
      await p.screenshot({
        path: `${SHOTS}ladder-settings-full-${tab}.png`,
        fullPage: true,
      });
    }
    await p.close();
  });
});

it('the header with a projection and its fee, the floor chip and the merge button, and while not known', async () => {
  const root = await buildPage(fileURLToPath(new URL('./fixtures/ladderHead', import.meta.url)));
  const fixture = await startApp({ root, viewport: { width: 340, height: 260 } });
  try {
    const page = await fixture.openWindow('head', '/');
    await page.locator('[data-case="waiting"]').waitFor();
    const text = (c: string, sel: string) => page.locator(`[data-case="${c}"] ${sel}`).textContent();
    expect(await text('projection', '[data-pl="wins-projected"]')).toBe('+$31.80');
    expect(await text('projection', '.gt-pl-fee')).toBe('%0.37');
    expect(await text('merge', '[data-btn="juntar"]')).toBe('⇄ $12.34');
    expect(await text('merge', '.gt-pl-edge')).toBe('🔒 +$2.50');
    expect(await text('waiting', '[data-pl="wins"]')).toBe('…');
    await page.screenshot({ path: `${SHOTS}ladder-header-states.png` });
  } finally {
    await fixture.close();
  }
});
