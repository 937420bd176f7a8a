import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import {
  knowAccount,
  ladderAccount,
  ladderPair,
  layPair,
  oneLevelBook,
  openLadder as openLadderWindow,
  recordShownTexts,
  shown,
  startLadderApp,
  untilLive,
  type App,
} from './harness';

// Sales in Chromium against the loopback peers: the netting sale of a lay
// click, the exit from a P/L cell and the market close, each signed and
// verified by the exchange peer, and the ways a sale can be refused or left
// without an answer.
const SHOTS = fileURLToPath(new URL('./.artifacts/', import.meta.url));
const ACCOUNT = ladderAccount('sells');
const FUNDER = ACCOUNT.funder;
const CREDS = ACCOUNT.creds;
const PAIR = ladderPair('7');
const { token: TOKEN, opp: OPP, cond: COND } = PAIR;
const BALANCE = 'not enough balance / allowance';

let peers: Peers;
let app: App;
let page: Page | null = null;
let windows = 0;
/** Requests before this belong to earlier tests. */
let testStart = 0;

function holding(size: number) {
  peers.state.data.positions.set(FUNDER, [{ asset: TOKEN, conditionId: COND, current_size: String(size), avgPrice: '0.4' }]);
  peers.state.account.activity.set(FUNDER, [
    { type: 'TRADE', conditionId: COND, asset: TOKEN, side: 'BUY', size, price: 0.4, timestamp: 100, transaction_hash: '0xb' },
  ]);
}

beforeAll(async () => {
  peers = await startPeers();
  layPair(peers, PAIR, {
    book: oneLevelBook('1200', '800'),
  });
  knowAccount(peers, ACCOUNT);
  app = await startLadderApp(peers, { account: ACCOUNT, viewport: { width: 320, height: 1400 } });
}, 120_000);

afterAll(async () => {
  await app?.close();
  await peers?.stop();
});

beforeEach(() => {
  const a = peers.state.account;
  a.orders.clear();
  a.openOrders.clear();
  a.orderScript.length = 0;
  a.cancelRefusals.length = 0;
  a.lastRefusal = null;
  holding(20);
  testStart = Date.now();
});

afterEach(async () => {
  await page?.close();
  page = null;
});

/** A fresh ladder window on the pair, holding 20 back shares at 0.40. */
async function openLadder(layout: Record<string, unknown> = {}): Promise<Page> {
  windows += 1;
  const p = await openLadderWindow(app, `sells-${windows}`, PAIR, {
    prefsWindow: `sells-main-${windows}`,
    layout: { groupTicks: false, valueMode: 'cotas', ...layout },
    session: { ordersVisible: true, ordersHeight: 150 },
  });
  page = p;
  await untilLive(p, peers, PAIR, { centreOn: '0.4' });
  await expect.poll(() => cell(p, 0.42, 'pnl').getAttribute('data-live'), { timeout: 15_000 }).toBe('1');
  await p.evaluate(recordShownTexts);
  return p;
}

const cell = (p: Page, price: number, col: string) => p.locator(`.gt-row[data-price="${price}"] [data-col="${col}"]`);
const fresh = <R extends { at: number }>(list: R[]) => list.filter((r) => r.at >= testStart);
const orderPosts = () => fresh(peers.find('clob', 'POST', '/order'));
const deletes = () => fresh(peers.find('clob', 'DELETE', '/order'));
const signed = (r: { body: string }) => JSON.parse(r.body).order as Record<string, unknown>;
const sellPosts = () => orderPosts().filter((r) => signed(r).side === 'SELL');
const buyPosts = () => orderPosts().filter((r) => signed(r).side === 'BUY');

/** A signed sale's token, price and size from its amounts (a sale gives maker shares for taker dollars). */
function sale(r: { body: string }) {
  const o = signed(r);
  const maker = Number(o.makerAmount);
  const taker = Number(o.takerAmount);
  return { tokenId: String(o.tokenId), price: Math.round((taker / maker) * 1e6) / 1e6, size: maker / 1e6 };
}

/** A loaded machine may take a while to render what a click caused. */
const POLL = { timeout: 10_000 };

describe('sales against the exchange peer', () => {
  it('a lay click on a held back position sends one SELL the exchange verifies', async () => {
    const p = await openLadder();
    await cell(p, 0.5, 'lay').dispatchEvent('mousedown', { button: 0 });
    await expect.poll(() => sellPosts().length, { timeout: 10_000 }).toBe(1);
    expect(peers.state.account.lastRefusal).toBeNull();
    expect(peers.state.account.orders.size).toBe(1);
    expect(sale(sellPosts()[0])).toEqual({ tokenId: TOKEN, price: 0.5, size: 10 });
    expect(buyPosts()).toEqual([]);
    await expect.poll(() => shown(p, 'Saída enviada'), POLL).toBeGreaterThan(0);
    await expect.poll(() => cell(p, 0.5, 'mybets').textContent()).toContain('10');
    await p.screenshot({ path: `${SHOTS}sells-netting.png` });
  });

  it('a click on a P/L cell sells the free shares at that odd', async () => {
    const p = await openLadder();
    await cell(p, 0.55, 'pnl').click();
    await expect.poll(() => sellPosts().length, { timeout: 10_000 }).toBe(1);
    expect(sale(sellPosts()[0])).toEqual({ tokenId: TOKEN, price: 0.55, size: 20 });
    await expect.poll(() => shown(p, 'Travar em 1.82'), POLL).toBeGreaterThan(0);
  });

  it('a double-clicked exit sends exactly one SELL and ends flat, with no lock buy', async () => {
    const p = await openLadder();
    // The sale fills at once; its answer comes a moment later, so the second click lands while it is unanswered.
    peers.state.account.orderScript.push({ status: 'matched', filled: true, delayMs: 1_500 });
    await cell(p, 0.55, 'pnl').dblclick();
    await expect.poll(() => sellPosts().length, { timeout: 10_000 }).toBe(1);
    holding(0);
    await expect.poll(() => shown(p, 'Saída anterior ainda a caminho'), POLL).toBeGreaterThan(0);
    await expect.poll(() => shown(p, 'Saída enviada'), POLL).toBeGreaterThan(0);
    // Flat: what every row's P/L cell shows is the realized result alone, the same at every odd.
    await expect.poll(() => cell(p, 0.3, 'pnl').textContent(), POLL).toBe('3.00');
    expect(await cell(p, 0.7, 'pnl').textContent()).toBe('3.00');
    await p.screenshot({ path: `${SHOTS}sells-double-exit.png` });
    await new Promise((r) => setTimeout(r, 1_500));
    expect(sellPosts()).toHaveLength(1);
    expect(buyPosts()).toEqual([]);
  });

  it("a close's two clicks cancel every order first, then sell at the best bid − 0.05", async () => {
    const p = await openLadder();
    await cell(p, 0.6, 'lay').dispatchEvent('mousedown', { button: 0 });
    await expect.poll(() => cell(p, 0.6, 'mybets').textContent(), { timeout: 10_000 }).toContain('10');
    const close = p.locator('.gt-btn--hedge');
    await close.click();
    await expect.poll(() => shown(p, 'Confirmar saída a mercado?')).toBeGreaterThan(0);
    await p.screenshot({ path: `${SHOTS}sells-close-armed.png` });
    await close.click();
    await expect.poll(() => sellPosts().length, { timeout: 10_000 }).toBe(2);
    const [del] = deletes();
    expect(deletes()).toHaveLength(1);
    expect(del.at).toBeLessThanOrEqual(sellPosts()[1].at);
    expect(sale(sellPosts()[1])).toEqual({ tokenId: TOKEN, price: 0.35, size: 20 });
    expect([...peers.state.account.orders.values()][0].status).toBe('CANCELED');
  });

  it('a sale refused for shares in active orders is re-sent 700 ms later with the free size', async () => {
    const p = await openLadder();
    peers.state.account.orderScript.push({
      refuse: `${BALANCE}: balance: 20000000, sum of active orders: 10000000, order amount: 20000000`,
    });
    await cell(p, 0.55, 'pnl').click();
    await expect.poll(() => sellPosts().length, { timeout: 10_000 }).toBe(2);
    const [first, second] = sellPosts();
    expect(second.at - first.at).toBeGreaterThanOrEqual(700);
    expect(sale(second)).toEqual({ tokenId: TOKEN, price: 0.55, size: 20 });
    expect(peers.state.account.orders.size).toBe(1);
  });

  it('a DELETE refused while the order stays live stops the close: no SELL at all', async () => {
    const p = await openLadder();
    await cell(p, 0.6, 'lay').dispatchEvent('mousedown', { button: 0 });
    await expect.poll(() => cell(p, 0.6, 'mybets').textContent(), { timeout: 10_000 }).toContain('10');
    peers.state.account.cancelRefusals.push('order is being processed');
    const close = p.locator('.gt-btn--hedge');
    await close.click();
    await expect.poll(() => shown(p, 'Confirmar saída a mercado?')).toBeGreaterThan(0);
    await close.click();
    await expect.poll(() => shown(p, 'Não deu pra cancelar as ordens abertas'), { timeout: 10_000 }).toBeGreaterThan(0);
    expect(deletes()).toHaveLength(1);
    expect(sellPosts()).toHaveLength(1);
    await p.screenshot({ path: `${SHOTS}sells-close-not-cancelled.png` });
  });

  it('a first leg without an answer shows the unknown notice and the lock still goes, one POST each', async () => {
    peers.state.account.openOrders.set(CREDS.key, [
      { id: '0xresting', asset_id: TOKEN, side: 'SELL', price: '0.6', original_size: '5', size_matched: '0', status: 'LIVE' },
    ]);
    const p = await openLadder({ cancelarAntesDeSair: 'nada' });
    await expect.poll(() => cell(p, 0.6, 'mybets').textContent(), { timeout: 10_000 }).toContain('5');
    peers.state.account.orderScript.push({ hang: true });
    await cell(p, 0.5, 'pnl').click();
    await expect.poll(() => sellPosts().length, { timeout: 10_000 }).toBe(1);
    expect(sale(sellPosts()[0])).toEqual({ tokenId: TOKEN, price: 0.5, size: 15 });
    await expect.poll(() => shown(p, 'Ordem sem resposta — conferindo'), { timeout: 20_000 }).toBeGreaterThan(0);
    await expect.poll(() => buyPosts().length, { timeout: 10_000 }).toBe(1);
    expect(sale({ body: buyPosts()[0].body }).tokenId).toBe(OPP);
    await p.screenshot({ path: `${SHOTS}sells-unknown.png` });
    await new Promise((r) => setTimeout(r, 1_500));
    expect(sellPosts()).toHaveLength(1);
    expect(buyPosts()).toHaveLength(1);
  }, 60_000);

  it('a late ack shows the pending row and books no fill', async () => {
    const p = await openLadder();
    const before = await cell(p, 0.42, 'pnl').textContent();
    peers.state.account.orderScript.push({ delayMs: 12_000 });
    await cell(p, 0.55, 'pnl').click();
    await expect.poll(() => shown(p, 'Ordem sem resposta — conferindo'), { timeout: 20_000 }).toBeGreaterThan(0);
    await expect.poll(() => shown(p, 'Saída enviada'), { timeout: 20_000 }).toBeGreaterThan(0);
    await expect.poll(() => cell(p, 0.55, 'mybets').textContent(), POLL).toContain('20');
    expect(await cell(p, 0.42, 'pnl').textContent()).toBe(before);
    await p.screenshot({ path: `${SHOTS}sells-late-ack.png` });
    expect(sellPosts()).toHaveLength(1);
  }, 60_000);

  it('a refusal stating a balance of 8 sets the shown side to 8', async () => {
    const p = await openLadder();
    const at20 = await cell(p, 0.5, 'pnl').textContent();
    peers.state.account.orderScript.push({ refuse: `${BALANCE}: balance: 8000000, order amount: 20000000` });
    // The exchange's truth; the ladder only learns it from the refusal until its next poll.
    holding(8);
    await cell(p, 0.5, 'pnl').click();
    await expect.poll(() => shown(p, 'Erro ao fechar'), { timeout: 10_000 }).toBeGreaterThan(0);
    await expect.poll(() => cell(p, 0.5, 'pnl').textContent(), { timeout: 5_000 }).toBe('0.80');
    expect(at20).toBe('2.00');
    expect(sellPosts()).toHaveLength(1);
  });
});

describe('without a key', () => {
  it("the vendor's /order/sell gets the bare sale", async () => {
    const p = await openLadder();
    const key = app.shell.vault.signing_key;
    app.shell.vault.signing_key = null;
    try {
      await cell(p, 0.55, 'pnl').click();
      await expect.poll(() => fresh(peers.find('central', 'POST', '/order/sell')).length, { timeout: 10_000 }).toBe(1);
      expect(JSON.parse(fresh(peers.find('central', 'POST', '/order/sell'))[0].body)).toEqual({
        token_id: TOKEN,
        price: 0.55,
        size: 20,
        side: 'sell',
      });
      expect(orderPosts()).toEqual([]);
    } finally {
      app.shell.vault.signing_key = key;
    }
  });
});
