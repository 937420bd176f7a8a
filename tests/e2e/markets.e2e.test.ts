// The markets page's controller in Chromium, in strict mode, against the test
// peers: its first load in parts, the live-price socket, a failed first load
// and a cancel that the vendor's server refuses inside a 2xx answer.
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import type { FeedPart } from '@peers/routes/catalogue';
import { startApp, type App } from './harness';
import { buildPage } from './harness/buildPage';

let peers: Peers;
let app: App;
let windows = 0;

beforeAll(async () => {
  peers = await startPeers();
  const root = await buildPage(fileURLToPath(new URL('./fixtures/markets', import.meta.url)));
  app = await startApp({ root, args: peers.chromiumArgs(), timezoneId: 'America/New_York' });
}, 120_000);
afterAll(async () => {
  await app?.close();
  await peers?.stop();
});
afterEach(async () => {
  for (const page of app.context.pages()) await page.close();
});
beforeEach(() => {
  peers.reset();
  peers.state.catalogue.events = [];
  peers.state.central.openOrders = [];
});

const event = (id: string, volume: number) => ({
  id,
  title: `Jogo ${id}`,
  volume,
  markets: [
    {
      id: `m${id}`,
      question: `Q${id}`,
      outcomes: '["Sim","Não"]',
      outcomePrices: '["0.5","0.5"]',
      clobTokenIds: `["y${id}","n${id}"]`,
    },
  ],
});

/** A fresh window (its own feed pause and stores) with the page mounted. */
async function mounted(): Promise<Page> {
  const p = await app.openWindow(`m${++windows}`, '/');
  await p.waitForFunction(() => window.marketsFixture != null);
  await p.evaluate(() => window.marketsFixture.mount());
  return p;
}

const settled = (p: Page) =>
  p.waitForFunction(() => {
    try {
      const s = window.marketsFixture.state();
      return !s.loading && !s.carregandoMais;
    } catch {
      return false;
    }
  });

it('loads the feed in parts with at most one publication per animation frame, once under strict mode', async () => {
  const parts: FeedPart[] = Array.from({ length: 4 }, (_, i) => ({
    eventos: Array.from({ length: 40 }, (_, j) => event(`${i}-${j}`, i * 100 + j)),
  }));
  peers.state.catalogue.setFeed(parts, 'g1', (parte) => (parte > 0 ? { delayMs: 40 * parte } : undefined));
  const p = await mounted();
  await settled(p);
  const { stamps, publications, ids } = await p.evaluate(() => ({
    stamps: window.marketsFixture.frameStamps,
    publications: window.marketsFixture.publications,
    ids: window.marketsFixture.state().ids,
  }));
  expect(stamps.length).toBeGreaterThan(0);
  expect(new Set(stamps).size).toBe(stamps.length);
  expect(publications[0].loading).toBe(false);
  expect(ids).toHaveLength(160);
  expect(ids[0]).toBe('3-39');
  expect(peers.find('central', 'GET', '/gamma/catalogo').filter((r) => r.query.parte === '0')).toHaveLength(1);
  expect(peers.find('gamma', 'GET', '/events')).toHaveLength(0);
});

it('streams live prices on the shown tokens, keeps alive, reconnects, follows the list and closes on unmount', async () => {
  peers.state.catalogue.setFeed([{ eventos: [event('a', 2), event('b', 1)] }]);
  const earlier = new Set(peers.sockets);
  const p = await mounted();
  await settled(p);
  const first = await peers.waitForSocket((s) => !earlier.has(s) && s.service === 'clobWs' && s.path === '/ws/market');
  await peers.until(() => first.received.length > 0);
  expect(peers.sockets.filter((s) => !earlier.has(s) && s.service === 'clobWs')).toHaveLength(1);
  expect(JSON.parse(first.received[0])).toEqual({ assets_ids: ['ya', 'na', 'yb', 'nb'], type: 'market' });
  await peers.until(() => first.received.includes('PING'), 15_000, 'keep-alive');

  first.push({ event_type: 'last_trade_price', asset_id: 'ya', price: '0.55', market: 'x' });
  await p.waitForFunction(() => window.marketsFixture.prices().ya === '0.55');

  first.close();
  const again = await peers.waitForSocket((s) => !earlier.has(s) && s !== first && s.service === 'clobWs');
  await peers.until(() => again.received.length > 0);
  expect(JSON.parse(again.received[0]).assets_ids).toEqual(['ya', 'na', 'yb', 'nb']);

  // A search that keeps only one event changes the token list: a new socket on it.
  await p.evaluate(() => window.marketsFixture.search('jogo b'));
  const narrowed = await peers.waitForSocket((s) => !earlier.has(s) && s !== first && s !== again && s.service === 'clobWs');
  await peers.until(() => narrowed.received.length > 0);
  expect(JSON.parse(narrowed.received[0]).assets_ids).toEqual(['yb', 'nb']);
  await peers.until(() => again.closed, 5_000, 'old socket closed');

  await p.evaluate(() => window.marketsFixture.unmount());
  await peers.until(() => peers.openSockets('clobWs').length === 0, 5_000, 'no socket left');
  expect(await p.evaluate(() => Object.keys(window.marketsFixture.prices()).length)).toBe(0);
  await p.waitForTimeout(1_200);
  expect(peers.openSockets('clobWs')).toHaveLength(0);
});

it('a failed first load leaves empty lists', async () => {
  peers.state.catalogue.setFeed([{ eventos: [] }], 'g1', () => ({ status: 503 }));
  peers.override('gamma', 'GET', '/events', () => ({ status: 500, body: { error: 'down' } }));
  const p = await mounted();
  await settled(p);
  expect(await p.evaluate(() => window.marketsFixture.state().ids)).toEqual([]);
  expect(peers.find('gamma', 'GET', '/events')).toHaveLength(24);
});

it('without a wallet a cancel refused in not_canceled shows the reason, then orders are read again', async () => {
  peers.state.catalogue.setFeed([{ eventos: [] }]);
  peers.state.central.openOrders = [{ id: 'o-9', side: 'BUY', price: '0.5', original_size: '10', size_matched: '0' }];
  const p = await mounted();
  await settled(p);
  await p.evaluate(() => window.marketsFixture.fetchOrders());
  const reads = peers.find('central', 'GET', '/order/open').length;
  await p.evaluate(() => window.marketsFixture.cancel('o-9'));
  expect(peers.find('central', 'DELETE', '/order/o-9')).toHaveLength(1);
  await p.waitForFunction(() => window.marketsFixture.toasts().includes('Erro ao cancelar'));
  expect(await p.evaluate(() => window.marketsFixture.toasts())).toContain('order not found');
  expect(await p.evaluate(() => window.marketsFixture.toasts())).not.toContain('Ordem cancelada!');
  await peers.until(() => peers.find('central', 'GET', '/order/open').length > reads, 5_000, 'orders read again');
});
