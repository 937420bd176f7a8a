import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import { knowAccount, ladderAccount, ladderPair, layPair, oneLevelBook, openLadder, startLadderApp, type App } from './harness';

// The ladder's positions and realized figure read from the data peer, and the
// vendor's open orders for a window without an account.
const SHOTS = fileURLToPath(new URL('./.artifacts/', import.meta.url));
const ACCOUNT = ladderAccount('positions', { creds: { key: 'k', passphrase: 'p' } });
const FUNDER = ACCOUNT.funder;
const PAIR = ladderPair('7');
const { token: TOKEN, cond: COND } = PAIR;

const trade = (side: 'BUY' | 'SELL', size: number, price: number, t: number, hash: string) => ({
  type: 'TRADE',
  conditionId: COND,
  asset: TOKEN,
  side,
  size,
  price,
  timestamp: t,
  transaction_hash: hash,
});
// Bought 10 at 0.40 as taker, sold them at 0.60 as maker: 2.00 made, 10 × 0.02 × 0.24 paid.
const BUY = trade('BUY', 10, 0.4, 100, '0xb');
const SELL = trade('SELL', 10, 0.6, 200, '0xs');

let peers: Peers;

beforeAll(async () => {
  peers = await startPeers();
  // The exchange knows the window's credentials: its open-orders reads and user channel succeed, so
  // the one reading that may notify (at connection) has nothing to report.
  knowAccount(peers, ACCOUNT);
  layPair(peers, PAIR, {
    market: { fd: { r: 0.02, e: 1, to: true } },
    book: oneLevelBook('100', '100'),
  });
  peers.state.account.activity.set(FUNDER, [BUY, SELL]);
  peers.state.data.trades.set(FUNDER, [
    { ...BUY, taker: true },
    { ...SELL, taker: false },
  ]);
}, 60_000);

afterAll(async () => {
  await peers?.stop();
});

const ladder = (app: App, label: string, layout: Record<string, unknown> = {}): Promise<Page> =>
  openLadder(app, label, PAIR, { layout: { groupTicks: false, ...layout } });

const pnlAt = (page: Page, price: number) => page.locator(`.gt-row[data-price="${price}"] [data-col="pnl"]`).textContent();
const dataGets = (path: string) => peers.find('data', 'GET', path).length;

describe('with a key and credentials', () => {
  let app: App;
  beforeAll(async () => {
    app = await startLadderApp(peers, { account: ACCOUNT, viewport: { width: 320, height: 900 } });
  }, 120_000);
  afterAll(async () => {
    await app?.close();
  });

  it('shows the realized figure read from the data peer, after fees from its taker flags when fees are shown', async () => {
    const plain = await ladder(app, 'pnl-plain', { showFees: false });
    await expect.poll(() => pnlAt(plain, 0.42), { timeout: 15_000 }).toBe('2.00');
    // Fees shown, switched in another window: the taker fee of the purchase comes off.
    const other = await app.openWindow('pnl-settings', '/settings');
    await other.evaluate(() =>
      localStorage.setItem('velatrix_ladder_layout', JSON.stringify({ groupTicks: false, showFees: true })),
    );
    await expect.poll(() => pnlAt(plain, 0.42), { timeout: 15_000 }).toBe('1.95');
    await plain.screenshot({ path: `${SHOTS}positions-fees.png` });
    // A data API answering 500 keeps the figures and tells nobody.
    const before = dataGets('/v2/positions');
    peers.queue('data', 'GET', '/v2/positions', ...Array.from({ length: 5 }, () => ({ status: 500, body: { error: 'down' } })));
    await expect.poll(() => dataGets('/v2/positions'), { timeout: 30_000, interval: 500 }).toBeGreaterThan(before);
    await new Promise((r) => setTimeout(r, 500));
    expect(await pnlAt(plain, 0.42)).toBe('1.95');
    expect(await plain.getByText('Erro ao buscar ordens').count()).toBe(0);
    expect(peers.state.account.lastRefusal).toBeNull();
  }, 60_000);
});

describe('without an account', () => {
  let app: App;
  beforeAll(async () => {
    app = await startLadderApp(peers);
  }, 120_000);
  afterAll(async () => {
    await app?.close();
  });

  it("reads the vendor's open orders and no positions", async () => {
    const positionsBefore = dataGets('/v2/positions');
    await ladder(app, 'no-account');
    await expect.poll(() => peers.find('central', 'GET', '/order/open').length, { timeout: 15_000 }).toBeGreaterThan(0);
    expect(dataGets('/v2/positions')).toBe(positionsBefore);
    expect(peers.find('central', 'GET', '/order/positions')).toEqual([]);
  });
});
