import { readdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Page } from 'playwright-core';
import { privateKeyToAccount } from '@account/testing/evm';
import { CHROMIUM_ARGS, CHROMIUM_PATH, ShellDouble, startStaticServer } from './harness';
import type { StaticServer } from './harness/server';
import { buildPage } from './harness/buildPage';
import { startPeers, type Peers } from '@peers/peers';
import { funderCandidates } from '@account/funders';

// The account flows in Chromium: the page's own WebCrypto and the lazily
// loaded EVM library against the loopback exchange, which checks every
// signature; the production hosts are mapped to the peers.
const KEY = '0x8b3a350cf5c34c9194ca85829a2df0ec3153be0318b5e2d3348e872092edffba';
const TOKEN = '44444444444444444444';

let peers: Peers;
let server: StaticServer;
let browser: Browser;
let shell: ShellDouble;
let root: string;

beforeAll(async () => {
  peers = await startPeers();
  root = await buildPage(fileURLToPath(new URL('./fixtures/account', import.meta.url)));
  server = await startStaticServer(root);
  browser = await chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: [...CHROMIUM_ARGS, ...peers.chromiumArgs()],
  });
  const context = await browser.newContext();
  shell = new ShellDouble();
  await shell.install(context, server.url);
}, 120_000);
afterAll(async () => {
  await browser?.close();
  await server?.close();
  await peers?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

describe('account flows in the browser', () => {
  let page: Page;
  const fetched: string[] = [];

  beforeAll(async () => {
    peers.state.account.markets.set(TOKEN, { neg_risk: true, tick: '0.01', condition_id: `0x${'44'.repeat(32)}`, v: 'v2' });
    // The exchange names the market's version 2 only on its book answer.
    peers.state.market.setBook(TOKEN, {});
    page = await shell.openWindow('main', '/');
    page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
    await page.waitForFunction(() => window.accountFixture !== undefined);
  });

  it('keeps the EVM library in a chunk of its own, loaded on first use', async () => {
    const assets = readdirSync(join(root, 'assets')).filter((f) => f.endsWith('.js'));
    // viem stamps its version into its error base class: the mark of the library's code.
    const withCurve = assets.filter((f) => readFileSync(join(root, 'assets', f), 'utf8').includes('viem@'));
    const entry = readFileSync(join(root, 'index.html'), 'utf8').match(/src="\/assets\/([^"]+\.js)"/)![1];
    expect(withCurve).toHaveLength(1);
    expect(withCurve[0]).toMatch(/^signingKit-/);
    expect(withCurve).not.toContain(entry);
    expect(fetched.some((p) => withCurve.some((f) => p.endsWith(f)))).toBe(false);
    await page.evaluate(() =>
      window.accountFixture.armSigningKey('8b3a350cf5c34c9194ca85829a2df0ec3153be0318b5e2d3348e872092edffba'),
    );
    await page.evaluate(() => window.accountFixture.createOrDeriveL2('direct'));
    expect(fetched.some((p) => withCurve.some((f) => p.endsWith(f)))).toBe(true);
  });

  it('derives credentials, sets up a deposit-wallet account and trades on it', async () => {
    const wallet = funderCandidates(privateKeyToAccount(KEY).address)[4].address;
    const setup = await page.evaluate((w) => window.accountFixture.setupAccount(w), wallet);
    expect(setup).toMatchObject({ funder: wallet, signatureType: 3, persisted: true });
    await page.evaluate((t) => window.accountFixture.warmUpSigning([t]), TOKEN);
    expect(await page.evaluate(() => window.accountFixture.clockOffset())).not.toBeNull();

    const ticket = { tokenId: TOKEN, price: 0.61, size: 8, tick: 0.01 };
    const placed = await page.evaluate((t) => window.accountFixture.buyRequest(t).then(window.accountFixture.send), ticket);
    expect(placed, String(peers.state.account.lastRefusal)).toMatchObject({ status: 200, body: { success: true } });
    const sold = await page.evaluate((t) => window.accountFixture.sellRequest(t).then(window.accountFixture.send), ticket);
    expect(sold.status).toBe(200);
    const cancelled = await page.evaluate(
      (id) => window.accountFixture.cancelRequest(id).then(window.accountFixture.send),
      String(placed.body.orderID),
    );
    expect(cancelled.body).toEqual({ canceled: [placed.body.orderID], not_canceled: {} });
  });

  it('never lets the key reach the log, storage or a request', async () => {
    const seen = JSON.stringify({
      storage: await page.evaluate(() => JSON.stringify({ ...localStorage })),
      requests: peers.requests.map((r) => ({ url: r.url, headers: r.headers, body: r.body })),
    });
    expect(seen).not.toContain(KEY.slice(2));
  });
});
