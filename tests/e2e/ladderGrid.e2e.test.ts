import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import {
  ladderPair,
  ladderPath,
  layPair,
  openLadder as openLadderWindow,
  startLadderApp,
  twoLevelBook,
  untilLive,
  type App,
} from './harness';

// The ladder's grid in Chromium against the loopback peers: rows follow the
// market peer's book, the overlay scrollbar, panel drags and the row counts.
const SHOTS = fileURLToPath(new URL('./.artifacts/', import.meta.url));
const PAIR = ladderPair('6');
const { token: TOKEN, opp: OPP, cond: COND } = PAIR;

let peers: Peers;
let app: App;

beforeAll(async () => {
  peers = await startPeers();
  layPair(peers, PAIR, {
    market: { fd: { r: 0.02, e: 1, to: true } },
    book: twoLevelBook(),
  });
  app = await startLadderApp(peers, { viewport: { width: 320, height: 1400 } });
}, 120_000);

afterAll(async () => {
  await app?.close();
  await peers?.stop();
});

const openLadder = (label: string, layout: Record<string, unknown> = {}): Promise<Page> =>
  openLadderWindow(app, label, PAIR, {
    layout,
    session: { ordersVisible: true, ordersHeight: 150, graficoVisivel: true, graficoHeight: 140 },
  });

const cell = (page: Page, price: number, col: string) => page.locator(`.gt-row[data-price="${price}"] [data-col="${col}"]`);

describe('the ladder grid in Chromium', () => {
  let page: Page;
  beforeAll(async () => {
    page = await openLadder('grid-a', {
      groupTicks: false,
      valueMode: 'cotas',
    });
    await untilLive(page, peers, PAIR);
  });

  it('rows follow the book, trades and price changes', async () => {
    await page.locator('.gt-colhdr [data-col="odd"]').click();
    await expect.poll(() => cell(page, 0.4, 'back').textContent()).toBe('1.200');
    await expect.poll(() => cell(page, 0.45, 'lay').textContent()).toBe('800');
    peers.state.market.pushPriceChange(TOKEN, [{ price: '0.41', size: '250', side: 'BUY' }]);
    await expect.poll(() => cell(page, 0.41, 'back').textContent()).toBe('250');
    peers.state.market.pushTrade(TOKEN, {
      price: '0.45',
      size: '30',
      side: 'BUY',
    });
    await expect.poll(() => cell(page, 0.45, 'vol').textContent()).toBe('30');
    await expect.poll(() => cell(page, 0.45, 'odd').getAttribute('data-state')).toBe('ltp');
    await expect.poll(() => cell(page, 0.45, 'bar').getAttribute('data-zone')).toBe('at');
    await page.screenshot({ path: `${SHOTS}ladder-grid-shares.png` });
  });

  it('a mouse-down on a back cell reaches the trade handler with its price', async () => {
    await cell(page, 0.4, 'back').dispatchEvent('mousedown', { button: 0 });
    const ctx = page.context();
    await ctx.grantPermissions(['clipboard-read', 'clipboard-write'], {
      origin: app.url,
    });
    await page.locator('[data-btn="copy"]').click();
    await expect
      .poll(() => page.evaluate(() => navigator.clipboard.readText()), {
        timeout: 10_000,
      })
      .toContain('clique.pressionou');
    const dump = await page.evaluate(() => navigator.clipboard.readText());
    expect(dump).toMatch(/clique\.pressionou \{"lado":"back","preco":0\.4\}/);
  });

  it.each([
    { tick: '0.1', grouped: 9, single: 9 },
    { tick: '0.01', grouped: 99, single: 99 },
    { tick: '0.005', grouped: 101, single: 199 },
    { tick: '0.0025', grouped: 105, single: 399 },
    { tick: '0.001', grouped: 117, single: 999 },
    { tick: '0.0001', grouped: 297, single: 9999 },
  ])(
    'tick $tick: $grouped grouped rows, $single one per tick, and never more mounted than fit plus 20',
    async ({ tick, grouped, single }) => {
      for (const [groupTicks, rows] of [
        [true, grouped],
        [false, single],
      ] as const) {
        await page.evaluate((g) => {
          const l = JSON.parse(localStorage.getItem('velatrix_ladder_layout') ?? '{}');
          localStorage.setItem('velatrix_ladder_layout', JSON.stringify({ ...l, groupTicks: g }));
          window.dispatchEvent(new StorageEvent('storage', { key: 'velatrix_ladder_layout' }));
        }, groupTicks);
        peers.state.market.pushTickSizeChange(TOKEN, tick);
        // The row height is read inside the poll: right after the tick change the rows
        // may be remounting, and a height read then is 0.
        const rowsShown = () =>
          page.locator('[data-ladder-scroll]').evaluate((el) => {
            const h = el.querySelector('.gt-row')?.getBoundingClientRect().height ?? 0;
            const body = el.firstElementChild?.getBoundingClientRect().height ?? 0;
            return h > 0 ? Math.round(body / h) : -1;
          });
        await expect.poll(rowsShown).toBe(rows);
        const rowHeight = await page
          .locator('.gt-row')
          .first()
          .evaluate((el) => el.getBoundingClientRect().height);
        const fit = await page.locator('[data-ladder-scroll]').evaluate((el, h) => Math.ceil(el.clientHeight / h), rowHeight);
        expect(await page.locator('.gt-row').count()).toBeLessThanOrEqual(fit + 20);
      }
    },
  );

  it('the overlay thumb keeps its floor and its lane over the range column', async () => {
    const thumb = page.locator('.gt-vscroll-thumb');
    await expect.poll(() => thumb.count()).toBe(1);
    const box = (await thumb.boundingBox())!;
    expect(box.height).toBeGreaterThanOrEqual(14);
    const bar = (await page.locator('.gt-colhdr [data-col="bar"]').boundingBox())!;
    expect(Math.abs(box.x - bar.x)).toBeLessThanOrEqual(1);
    // Dragging the thumb down scrolls the grid and marks the drag.
    const before = await page.locator('[data-ladder-scroll]').evaluate((el) => el.scrollTop);
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    expect(await thumb.getAttribute('data-drag')).toBe('1');
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 + 40);
    await page.mouse.up();
    expect(await thumb.getAttribute('data-drag')).toBeNull();
    expect(await page.locator('[data-ladder-scroll]').evaluate((el) => el.scrollTop)).toBeGreaterThan(before);
  });

  it.each([
    {
      panel: 'orders',
      handle: '[data-panel="orders"] > .gt-panel-hdr',
      key: 'ordersHeight',
      min: 60,
      max: 900,
    },
    {
      panel: 'chart',
      handle: '[data-chart] > .gt-splitter',
      key: 'graficoHeight',
      min: 70,
      max: 600,
    },
  ])('the $panel drag is clamped and saved within the stored range', async ({ handle, key, min, max }) => {
    const h = (await page.locator(handle).boundingBox())!;
    const x = h.x + 30;
    const y = h.y + h.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x, y + 2000);
    await page.mouse.up();
    expect(await page.evaluate((k) => JSON.parse(localStorage.getItem('velatrix_ladder_session')!)[k], key)).toBe(min);
    const h2 = (await page.locator(handle).boundingBox())!;
    await page.mouse.move(x, h2.y + 2);
    await page.mouse.down();
    await page.mouse.move(x, 0);
    await page.mouse.up();
    expect(await page.evaluate((k) => JSON.parse(localStorage.getItem('velatrix_ladder_session')!)[k], key)).toBe(max);
  });

  it('the next ladder page reads the saved heights back', async () => {
    const next = await app.openWindow('grid-b', ladderPath(PAIR));
    // Both panels at their largest leave the grid no room on this window.
    await next.waitForSelector('[data-panel="orders"]');
    const panel = next.locator('[data-panel="orders"] > div').nth(1);
    expect(Math.round((await panel.boundingBox())!.height)).toBe(900);
    expect(Math.round((await next.locator('[data-chart]').boundingBox())!.height)).toBe(600);
    await next.close();
  });
});

describe('the price chart under the rows', () => {
  it("draws the market's trades from the data peer", async () => {
    const now = Math.floor(Date.now() / 1000);
    for (let i = 0; i < 30; i += 1) peers.state.trades.add(COND, TOKEN, 0.4 + (i % 5) / 100, 10 + i, now - 3_000 + i * 90);
    const page = await openLadder('grid-chart');
    const chart = page.locator('[data-chart] [data-testid=price-chart]');
    await expect.poll(() => chart.count()).toBe(1);
    // Once loaded the chart states no message: neither loading, nor no trades, nor a failure.
    await expect
      .poll(() => page.locator('[data-testid=price-chart-message]').count(), {
        timeout: 15_000,
      })
      .toBe(0);
    const canvas = (await page.locator('[data-chart] canvas').boundingBox())!;
    expect(canvas.height).toBeGreaterThan(60);
    await page.screenshot({ path: `${SHOTS}ladder-grid-chart.png` });
    await page.close();
  });

  it('counts a trade of the opposite outcome in the volume at its complement', async () => {
    // Earlier cases leave the book on a fine tick, where 0.30 lies far outside the rows in view.
    peers.state.market.pushTickSizeChange(TOKEN, '0.01');
    // Other ladder pages of this file follow the opposite token too: wait for this page's own socket.
    const earlier = new Set(peers.state.market.channelSockets(OPP));
    // The history the page loads once its book is live replaces the volume it shows: one known trade at
    // 0.30, an hour old, tells when it has, so the live trade is not pushed into a load still in flight.
    peers.state.trades.clear();
    peers.state.trades.add(COND, TOKEN, 0.3, 7, Math.floor(Date.now() / 1000) - 3_600);
    const page = await openLadder('grid-opposite', {
      groupTicks: false,
      valueMode: 'cotas',
    });
    await expect.poll(() => peers.state.market.channelSockets(OPP).some((s) => !earlier.has(s))).toBe(true);
    const volAt = async () => Number((await cell(page, 0.3, 'vol').textContent())?.replace(/\D/g, '') || 0);
    await expect.poll(volAt).toBe(7);
    peers.state.market.pushTrade(OPP, {
      price: '0.70',
      size: '25',
      side: 'BUY',
    });
    await expect.poll(volAt).toBe(7 + 25);
    await page.close();
  });
});

describe('money mode and a grid that fits', () => {
  it('shows money depth, and no thumb when every row fits', async () => {
    peers.state.market.pushTickSizeChange(TOKEN, '0.1');
    const page = await openLadder('grid-money', {
      groupTicks: true,
      valueMode: 'stake',
      valorPorJanela: false,
    });
    peers.state.market.pushBook(TOKEN, {
      bids: [{ price: '0.4', size: '1200' }],
      asks: [{ price: '0.5', size: '800' }],
      tick_size: '0.1',
      last_trade_price: '0.4',
    });
    await expect.poll(() => cell(page, 0.4, 'back').textContent()).toBe('480');
    // The thumb follows the rows' new height a frame after the cells show their new texts.
    await expect.poll(() => page.locator('.gt-vscroll-thumb').count()).toBe(0);
    await page.screenshot({ path: `${SHOTS}ladder-grid-money.png` });
  });
});
