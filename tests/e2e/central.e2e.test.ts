import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import { startApp, type App } from './harness';
import { buildPage } from './harness/buildPage';

let peers: Peers;
let app: App;
let root: string;

beforeAll(async () => {
  peers = await startPeers();
  root = await buildPage(fileURLToPath(new URL('./fixtures/marketData', import.meta.url)));
  app = await startApp({ root, args: peers.chromiumArgs(), clobRestUrl: peers.url('clob') });
}, 120_000);
afterAll(async () => {
  await app?.close();
  await peers?.stop();
});
beforeEach(() => peers.reset());

async function page(label = 'main', path = '/'): Promise<Page> {
  const p = await app.openWindow(label, path);
  await p.waitForFunction(() => window.marketFixture != null);
  return p;
}

describe('the central client in the browser, against the peers', () => {
  it('assigns a server on the shipped distributor host and sends its requests there with CORS', async () => {
    const main = await page();
    await main.evaluate(() => localStorage.clear());
    const choice = await main.evaluate(() => window.marketFixture.assignServer('0xAbC'));
    expect(choice).toMatchObject({ nome: 'srv1', api: 'https://central.invalid/srv1/api', fixo: true });

    const [assign] = peers.find('central', 'GET', '/servidor/atribuir');
    expect(assign).toMatchObject({ server: '', query: { wallet: '0xAbC' } });
    expect(assign.headers.host).toBe('central.invalid');
    expect(assign.headers.origin).toBe(app.url);
    expect(peers.find('central', 'GET', '/auth/time').map((r) => r.server)).toEqual(['srv1']);

    // A request with its JSON content type is preflighted; the preflight is marked in the record.
    const open = await main.evaluate(() => window.marketFixture.fetchApi('/servidor/dados'));
    expect(open).toEqual({ dados: 'direto' });
    const [preflight] = peers.find('central', 'OPTIONS', '/servidor/dados', { preflight: true });
    expect(preflight.server).toBe('srv1');
    expect(preflight.headers['access-control-request-headers']).toBe('content-type');
    const [get] = peers.find('central', 'GET', '/servidor/dados');
    expect(get.headers['content-type']).toBe('application/json');
    expect(get.headers.authorization).toBeUndefined();
  });

  it('a ladder window keeps the server it started with; the data route comes from the default server', async () => {
    const main = await page();
    await main.evaluate(() => localStorage.clear());
    const ladder = await page('ladder-a', '/ladder');
    expect(await ladder.evaluate(() => window.marketFixture.currentApiBase())).toBe('https://central.invalid/api');
    await main.evaluate(() => window.marketFixture.assignServer('0x1'));
    expect(await main.evaluate(() => window.marketFixture.currentWsBase())).toBe('wss://central.invalid/srv1');
    expect(await ladder.evaluate(() => window.marketFixture.currentApiBase())).toBe('https://central.invalid/api');

    peers.state.central.dados = 'servidor';
    await main.evaluate(() => window.marketFixture.refreshDataRoute());
    expect(peers.find('central', 'GET', '/servidor/dados')[0].server).toBe('');
    // Another window's storage write reaches this one a moment later, not within the same task.
    await expect.poll(() => ladder.evaluate(() => window.marketFixture.dataRoute())).toBe('indirect');
    peers.state.central.dados = 'direto';
    await main.evaluate(() => window.marketFixture.refreshDataRoute());
    await ladder.close();
  });

  it('takes a snapshot through book_foto on the direct route and from the server in force on the indirect one', async () => {
    peers.state.market.setBook('77', {
      bids: [{ price: '0.3', size: '5' }],
      asks: [{ price: '0.31', size: '2' }],
      tick_size: '0.01',
    });
    const main = await page();
    await main.evaluate(() => localStorage.clear());
    const direct = await main.evaluate(() => window.marketFixture.bookSnapshot('77'));
    expect(direct).toMatchObject({ bids: [{ price: '0.3', size: '5' }], tick_size: '0.01', timestamp: expect.any(Number) });
    expect(app.shell.calls.filter((c) => c.name === 'book_foto').map((c) => c.args)).toEqual([{ token: '77' }]);
    expect(peers.find('clob', 'GET', '/book')[0].query).toEqual({ token_id: '77' });

    const refused = await main.evaluate(() =>
      window.marketFixture.bookSnapshot('7a').catch((e: { status: number; message: string }) => [e.status, e.message]),
    );
    expect(refused).toEqual([400, 'token inválido']);

    await main.evaluate(() => localStorage.setItem('velatrix_dados', 'servidor'));
    const indirect = await main.evaluate(() => window.marketFixture.bookSnapshot('77', true));
    expect(indirect).toEqual({
      bids: [{ price: '0.3', size: '5' }],
      asks: [{ price: '0.31', size: '2' }],
      last_trade_price: '0.5',
      tick_size: '0.01',
    });
    const [req] = peers.find('central', 'GET', '/order/book/77');
    expect(req.query).toEqual({ fresca: '1' });
    expect(peers.find('central', 'OPTIONS', '/order/book/77', { preflight: true })).toHaveLength(0);
    await main.evaluate(() => localStorage.removeItem('velatrix_dados'));
  });
});
