import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { getAddress, privateKeyToAccount } from '@account/testing/evm';
import { funderCandidates } from '@account/funders';
import { startPeers, type Peers } from '@peers/peers';
import { startApp, type App } from './harness';

// Order entry by click in Chromium against the loopback peers: a mouse-down on
// a back cell signs and posts a buy that the exchange peer verifies for real.
const SHOTS = fileURLToPath(new URL('./.artifacts/', import.meta.url));
const KEY = '0x8b3a350cf5c34c9194ca85829a2df0ec3153be0318b5e2d3348e872092edffba';
const SIGNER = getAddress(privateKeyToAccount(KEY).address);
const FUNDER = funderCandidates(SIGNER)[2].address;
const TOKEN = '77777777777777777771';
const OPP = '77777777777777777772';
const COND = `0x${'77'.repeat(32)}`;
const TITLE = 'Copa — Vencedor · Brasil';
const CREDS = {
  key: 'entry-key',
  secret: 'c2VjcmV0',
  passphrase: 'entry-pass',
  funder: FUNDER,
  signatureType: 2,
};

let peers: Peers;
let app: App;
let page: Page;

function setBook(tick: string, tokens = [TOKEN, OPP]) {
  for (const t of tokens) {
    peers.state.market.setBook(t, {
      bids: [{ price: '0.40', size: '1200' }],
      asks: [{ price: '0.45', size: '800' }],
      tick_size: tick,
      last_trade_price: '0.42',
    });
  }
}

beforeAll(async () => {
  peers = await startPeers();
  for (const t of [TOKEN, OPP]) {
    peers.state.account.markets.set(t, {
      neg_risk: false,
      tick: '0.01',
      condition_id: COND,
      v: 'v2',
    });
  }
  setBook('0.01');
  peers.state.account.apiKeys.set(SIGNER, {
    apiKey: CREDS.key,
    secret: CREDS.secret,
    passphrase: CREDS.passphrase,
    address: SIGNER,
  });
  app = await startApp({
    args: peers.chromiumArgs(),
    clobRestUrl: peers.url('clob'),
    remembered: { 'signing-key': KEY, 'l2-creds': JSON.stringify(CREDS) },
    viewport: { width: 320, height: 1400 },
  });
  const main = await app.openWindow('main', '/settings');
  await main.evaluate(() => {
    localStorage.setItem('velatrix_ladder_layout', JSON.stringify({ groupTicks: false, valueMode: 'cotas' }));
    localStorage.setItem('velatrix_ladder_session', JSON.stringify({ ordersVisible: true, ordersHeight: 150 }));
  });
  await main.close();
  const q = new URLSearchParams({
    token: TOKEN,
    opp: OPP,
    cond: COND,
    popup: 'true',
    title: TITLE,
  });
  page = await app.openWindow('entry', `/ladder?${q}`);
  await page.waitForSelector('.gt-row');
  await peers.waitForSocket((s) => s.path === '/ws/market' && s.tokens.has(TOKEN));
  // Warm-up done: the signing context and the clock are in before the first click.
  await until(() => peers.find('clob', 'GET', `/markets-by-token/${TOKEN}`).length === 1);
  await page.locator('.gt-colhdr [data-col="odd"]').click();
  await page.waitForSelector('.gt-row[data-price="0.4"] [data-col="back"]:not(:empty)');
}, 120_000);

async function until(ok: () => boolean, ms = 15_000) {
  const end = Date.now() + ms;
  while (!ok()) {
    if (Date.now() > end) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 50));
  }
}

afterAll(async () => {
  await app?.close();
  await peers?.stop();
});

const cell = (price: number, col: string) => page.locator(`.gt-row[data-price="${price}"] [data-col="${col}"]`);
const posts = () => peers.find('clob', 'POST', '/order');
const mouseDown = (price: number) => cell(price, 'back').dispatchEvent('mousedown', { button: 0 });

/** The last verified order's price and size, from its signed amounts (a buy pays maker for taker shares). */
function lastOrder() {
  const orders = [...peers.state.account.orders.values()];
  const o = orders.at(-1)!.order;
  const maker = Number(o.makerAmount);
  const taker = Number(o.takerAmount);
  return {
    tokenId: String(o.tokenId),
    price: Math.round((maker / taker) * 1e6) / 1e6,
    size: taker / 1e6,
    maker: String(o.maker),
  };
}

describe('order entry by click', () => {
  it('a back mouse-down signs a buy the exchange verifies, and a live ack shows the pending row', async () => {
    await mouseDown(0.4);
    await expect.poll(() => peers.state.account.orders.size, { timeout: 10_000 }).toBe(1);
    expect(peers.state.account.lastRefusal).toBeNull();
    const o = lastOrder();
    expect(o).toMatchObject({ tokenId: TOKEN, price: 0.4, maker: FUNDER });
    // The first stake (10) is the selected size in shares.
    const size = o.size;
    expect(size).toBe(10);
    await expect.poll(() => cell(0.4, 'mybets').textContent()).not.toBe('');
    expect(await cell(0.4, 'mybets').textContent()).toContain(String(size));
    await page.screenshot({ path: `${SHOTS}order-entry-pending.png` });
  });

  it('a matched ack proving the size shows no row and turns the P&L cells live', async () => {
    peers.state.account.orderScript.push({ status: 'matched', filled: true });
    await mouseDown(0.39);
    await expect.poll(() => peers.state.account.orders.size).toBe(2);
    await expect.poll(() => cell(0.42, 'pnl').getAttribute('data-live')).toBe('1');
    expect(await cell(0.39, 'mybets').textContent()).toBe('');
    await page.screenshot({ path: `${SHOTS}order-entry-matched.png` });
  });

  it('a double click sends two orders', async () => {
    const before = posts().length;
    await page.locator(`.gt-row[data-price="0.38"] [data-col="back"]`).dblclick();
    await expect.poll(() => posts().length).toBe(before + 2);
  });

  it('paths B and C reach the vendor with the signed and the bare order', async () => {
    const creds = app.shell.vault.l2_creds;
    app.shell.vault.l2_creds = null;
    await mouseDown(0.37);
    await expect
      .poll(() => peers.find('central', 'POST', '/order/buy-signed').length, {
        timeout: 10_000,
      })
      .toBe(1);
    expect(peers.state.central.lastRefusal).toBeNull();
    const key = app.shell.vault.signing_key;
    app.shell.vault.signing_key = null;
    await mouseDown(0.36);
    await expect
      .poll(() => peers.find('central', 'POST', '/order/buy').length, {
        timeout: 10_000,
      })
      .toBe(1);
    const bare = JSON.parse(peers.find('central', 'POST', '/order/buy')[0].body);
    expect(bare).toMatchObject({ token_id: TOKEN, price: 0.36, side: 'buy' });
    app.shell.vault.l2_creds = creds;
    app.shell.vault.signing_key = key;
  });

  it('a tick refusal with the book on a new tick is retried once on the passive side', async () => {
    const before = posts().length;
    peers.state.account.orderScript.push({
      refuse: 'order price invalid tick size',
    });
    setBook('0.1');
    await mouseDown(0.43);
    await expect.poll(() => posts().length, { timeout: 10_000 }).toBe(before + 2);
    expect(lastOrder().price).toBe(0.4);
    await expect.poll(() => page.getByText('O mercado mudou o passo de preço').count()).toBeGreaterThan(0);
    await page.waitForTimeout(500);
    expect(posts().length).toBe(before + 2);
  });

  it('a buy the exchange places but a gateway answers 503 is checked, never an order error, and shows as resting', async () => {
    const before = posts().length;
    peers.state.account.orderScript.push({ gatewayStatus: 503 });
    await mouseDown(0.2);
    await expect.poll(() => posts().length, { timeout: 10_000 }).toBe(before + 1);
    await expect.poll(() => page.getByText('Ordem sem resposta — conferindo').count(), { timeout: 10_000 }).toBeGreaterThan(0);
    // The readings that follow at once list the order the exchange placed: the trader's, on its row.
    await expect.poll(() => cell(0.2, 'mybets').textContent(), { timeout: 15_000 }).toContain('10');
    expect(await page.getByText('Erro na Ordem').count()).toBe(0);
    await page.screenshot({ path: `${SHOTS}order-entry-gateway-503.png` });
    await page.waitForTimeout(1_000);
    expect(posts().length).toBe(before + 1);
  });

  it('an exchange that hangs gives the checking notice and exactly one POST', async () => {
    await page.clock.install();
    const before = posts().length;
    peers.state.account.orderScript.push({ hang: true });
    await page.locator('.gt-row[data-price="0.3"] [data-col="back"]').dispatchEvent('mousedown', { button: 0 });
    await expect.poll(() => posts().length, { timeout: 10_000 }).toBe(before + 1);
    await page.clock.runFor(10_000);
    await expect.poll(() => page.getByText('Ordem sem resposta — conferindo').count()).toBeGreaterThan(0);
    await page.screenshot({ path: `${SHOTS}order-entry-unknown.png` });
    await page.clock.runFor(30_000);
    expect(posts().length).toBe(before + 1);
  });
});

describe('a signing-context lookup that gets no answer', () => {
  const T = '77777777777777777781';
  const O = '77777777777777777782';
  const C = `0x${'78'.repeat(32)}`;

  it('the click ends after 10 s with the order-entry failure and its reason; the next click asks again and sends', async () => {
    for (const t of [T, O]) peers.state.account.markets.set(t, { neg_risk: false, tick: '0.01', condition_id: C, v: 'v2' });
    setBook('0.01', [T, O]);
    let silent = true;
    peers.override('clob', 'GET', '/neg-risk', () => (silent ? { hang: true } : { body: { neg_risk: false } }));
    const asked = () => peers.find('clob', 'GET', '/neg-risk').filter((r) => r.query.token_id === T).length;
    const p = await app.openWindow('silent-lookup', '/settings');
    await p.clock.install();
    const q = new URLSearchParams({
      token: T,
      opp: O,
      cond: C,
      popup: 'true',
      title: TITLE,
    });
    await p.goto(new URL(`/ladder?${q}`, app.url).href);
    await p.waitForSelector('.gt-row[data-price="0.4"] [data-col="back"]');
    await expect.poll(asked, { timeout: 15_000 }).toBe(1); // the warm-up's lookup, left hanging
    const before = posts().length;
    await p.locator('.gt-row[data-price="0.4"] [data-col="back"]').dispatchEvent('mousedown', { button: 0 });
    await p.clock.runFor(10_000);
    await expect
      .poll(() => p.evaluate(() => document.body.innerText), {
        timeout: 10_000,
      })
      .toMatch(/Erro na Ordem[\s\S]*sem resposta em 10s/);
    expect(posts().length).toBe(before);
    silent = false;
    // The failed lookup was dropped: the next click asks again (the warm-up may have asked once more meanwhile).
    const askedBefore = asked();
    await p.locator('.gt-row[data-price="0.39"] [data-col="back"]').dispatchEvent('mousedown', { button: 0 });
    await expect.poll(() => posts().length, { timeout: 10_000 }).toBe(before + 1);
    expect(asked()).toBeGreaterThan(askedBefore);
    await p.screenshot({ path: `${SHOTS}order-entry-silent-lookup.png` });
  }, 60_000);
});
