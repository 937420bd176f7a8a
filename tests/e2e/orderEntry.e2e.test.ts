import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import {
  knowAccount,
  ladderAccount,
  ladderPair,
  ladderPath,
  layPair,
  oneLevelBook,
  openLadder,
  startLadderApp,
  untilLive,
  type App,
} from './harness';

// Order entry by click in Chromium against the loopback peers: a mouse-down on
// a back cell signs and posts a buy that the exchange peer verifies for real.
const SHOTS = fileURLToPath(new URL('./.artifacts/', import.meta.url));
const ACCOUNT = ladderAccount('entry');
const FUNDER = ACCOUNT.funder;
const PAIR = ladderPair('7');
const { token: TOKEN, opp: OPP, title: TITLE } = PAIR;
const book = (tick: string) => oneLevelBook('1200', '800', tick);

let peers: Peers;
let app: App;
let page: Page;

function setBook(tick: string, tokens = [TOKEN, OPP]) {
  for (const t of tokens) peers.state.market.setBook(t, book(tick));
}

beforeAll(async () => {
  peers = await startPeers();
  layPair(peers, PAIR, { book: book('0.01') });
  knowAccount(peers, ACCOUNT);
  app = await startLadderApp(peers, { account: ACCOUNT, viewport: { width: 320, height: 1400 } });
  page = await openLadder(app, 'entry', PAIR, {
    prefsWindow: 'main',
    layout: { groupTicks: false, valueMode: 'cotas' },
    session: { ordersVisible: true, ordersHeight: 150 },
  });
  // Warm-up done: the signing context and the clock are in before the first click.
  await untilLive(page, peers, PAIR, { warmUp: true, centreOn: '0.4' });
}, 120_000);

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
    const pair = { token: T, opp: O, cond: C, title: TITLE };
    layPair(peers, pair, { book: book('0.01') });
    let silent = true;
    peers.override('clob', 'GET', '/neg-risk', () => (silent ? { hang: true } : { body: { neg_risk: false } }));
    const asked = () => peers.find('clob', 'GET', '/neg-risk').filter((r) => r.query.token_id === T).length;
    const p = await app.openWindow('silent-lookup', '/settings');
    await p.clock.install();
    await p.goto(new URL(ladderPath(pair), app.url).href);
    await p.waitForSelector('.gt-row[data-price="0.4"] [data-col="back"]');
    await expect.poll(asked, { timeout: 15_000 }).toBe(1); // the warm-up's lookup, left hanging
    const before = posts().length;
    await p.locator('.gt-row[data-price="0.4"] [data-col="back"]').dispatchEvent('mousedown', { button: 0 });
    // The clock moves a second at a time: on a busy machine the click may reach its lookup (and set the
    // lookup's bound) only after a first jump, and a single 10 s jump would leave that bound unreached.
    await expect
      .poll(
        async () => {
          await p.clock.runFor(1_000);
          return p.evaluate(() => document.body.innerText);
        },
        { timeout: 20_000 },
      )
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
