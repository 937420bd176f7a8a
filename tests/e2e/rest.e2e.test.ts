import { rmSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Page } from 'playwright-core';
import { privateKeyToAccount } from '@account/testing/evm';
import { funderCandidates } from '@account/funders';
import { startPeers, type Peers } from '@peers/peers';
import type { RecordedRequest } from '@peers/registry';
import { CHROMIUM_ARGS, CHROMIUM_PATH, ShellDouble, startStaticServer } from './harness';
import type { StaticServer } from './harness/server';
import { buildPage } from './harness/buildPage';

// The trading REST calls from a page in Chromium against the loopback
// exchange and vendor's server: each request once, with the CORS preflight
// the browser sends before it where one is due.
const KEY = '0x8b3a350cf5c34c9194ca85829a2df0ec3153be0318b5e2d3348e872092edffba';
const FUNDER = funderCandidates(privateKeyToAccount(KEY).address)[1].address;
const TOKEN = '55555555555555555555';
const CID = `0x${'55'.repeat(32)}`;
const TICKET = { tokenId: TOKEN, price: 0.42, size: 5, tick: 0.01 };

let peers: Peers;
let server: StaticServer;
let browser: Browser;
let shell: ShellDouble;
let root: string;
let page: Page;

beforeAll(async () => {
  peers = await startPeers();
  root = await buildPage(fileURLToPath(new URL('./fixtures/rest', import.meta.url)));
  server = await startStaticServer(root);
  browser = await chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: [...CHROMIUM_ARGS, ...peers.chromiumArgs()],
  });
  const context = await browser.newContext();
  shell = new ShellDouble();
  await shell.install(context, server.url);
  peers.state.account.markets.set(TOKEN, {
    neg_risk: false,
    tick: '0.01',
    condition_id: CID,
    v: 'v2',
    fd: { r: 0.03, e: 1, to: true },
  });
  page = await shell.openWindow('main', '/');
  await page.waitForFunction(() => window.restFixture !== undefined);
  await page.evaluate((k) => window.restFixture.armSigningKey(k), KEY.slice(2));
  await page.evaluate(() => window.restFixture.createOrDeriveL2('direct'));
  shell.vault.l2_creds = JSON.stringify({ ...JSON.parse(shell.vault.l2_creds!), funder: FUNDER, signatureType: 1 });
  // The exchange names a version-2 market only on its book answer, which a ladder reads before it warms up.
  await page.evaluate((t) => window.restFixture.noteMarketVersion(t, 'livro', 'v2'), TOKEN);
  await page.evaluate((t) => window.restFixture.warmUpSigning([t]), TOKEN);
}, 120_000);
afterAll(async () => {
  await browser?.close();
  await server?.close();
  await peers?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

/** The requests one call made, clock reads and signing lookups left out. */
function made(): RecordedRequest[] {
  const lookups = ['/time', '/neg-risk', '/tick-size'];
  return peers.requests.filter((r) => !lookups.includes(r.path) && !r.path.startsWith('/markets-by-token/'));
}

/** Method, service and path with its query (for central, relative to its API base). */
function summary(r: RecordedRequest): string {
  const q = r.url.indexOf('?');
  return `${r.preflight ? 'OPTIONS' : r.method} ${r.service} ${r.path}${q < 0 ? '' : r.url.slice(q)}`;
}

describe('trading REST requests from a page', () => {
  const cases: [string, (p: Page) => Promise<unknown>, string[]][] = [
    ['an order', (p) => p.evaluate((t) => window.restFixture.place(t), TICKET), ['OPTIONS clob /order', 'POST clob /order']],
    [
      'open orders',
      (p) => p.evaluate(() => window.restFixture.rest.openOrdersRead()),
      ['OPTIONS clob /data/orders', 'GET clob /data/orders'],
    ],
    [
      'the balance',
      (p) => p.evaluate(() => window.restFixture.rest.collateralBalance()),
      [
        'OPTIONS clob /balance-allowance?asset_type=COLLATERAL&signature_type=1',
        'GET clob /balance-allowance?asset_type=COLLATERAL&signature_type=1',
      ],
    ],
    [
      'an order by id',
      (p) => p.evaluate((id) => window.restFixture.rest.orderById(id), `0x${'ab'.repeat(32)}`),
      [`OPTIONS clob /data/order/0x${'ab'.repeat(32)}`, `GET clob /data/order/0x${'ab'.repeat(32)}`],
    ],
    [
      'a cancellation',
      (p) => p.evaluate(() => window.restFixture.cancel(`0x${'cd'.repeat(32)}`)),
      ['OPTIONS clob /order', 'DELETE clob /order'],
    ],
    ['a fee descriptor', (p) => p.evaluate((c) => window.restFixture.rest.marketFee(c), CID), [`GET clob /clob-markets/${CID}`]],
    [
      'positions',
      (p) => p.evaluate((w) => window.restFixture.rest.positionsOf(w), FUNDER),
      [`GET data /v2/positions?user=${FUNDER}&limit=1000`],
    ],
    [
      'a nickname binding',
      (p) => p.evaluate(() => window.restFixture.rest.bindNickname('trader')),
      ['OPTIONS central /nickname', 'POST central /nickname'],
    ],
    [
      'a nickname lookup',
      (p) => p.evaluate((w) => window.restFixture.rest.nicknameOf(w), FUNDER),
      [`OPTIONS central /nickname/${FUNDER}`, `GET central /nickname/${FUNDER}`],
    ],
    [
      'a vendor buy',
      (p) => p.evaluate((t) => window.restFixture.rest.centralBuy(t, 0.3, 2), TOKEN),
      ['OPTIONS central /order/buy', 'POST central /order/buy'],
    ],
    [
      'a signed vendor buy',
      (p) => p.evaluate((t) => window.restFixture.buySigned(t), TICKET),
      ['OPTIONS central /order/buy-signed', 'POST central /order/buy-signed'],
    ],
    [
      'a vendor sell',
      (p) => p.evaluate((t) => window.restFixture.rest.centralSell(t, 0.6, 2), TOKEN),
      ['OPTIONS central /order/sell', 'POST central /order/sell'],
    ],
    [
      'a vendor cancel',
      (p) => p.evaluate(() => window.restFixture.rest.centralCancel('a/b?c')),
      ['OPTIONS central /order/a%2Fb%3Fc', 'DELETE central /order/a%2Fb%3Fc'],
    ],
    [
      'vendor open orders',
      (p) => p.evaluate(() => window.restFixture.rest.centralOpenOrders()),
      ['OPTIONS central /order/open', 'GET central /order/open'],
    ],
    [
      'vendor positions',
      (p) => p.evaluate((w) => window.restFixture.rest.centralPositions(w), FUNDER),
      [`OPTIONS central /order/positions?wallet=${FUNDER}`, `GET central /order/positions?wallet=${FUNDER}`],
    ],
  ];

  it.each(cases)('%s', async (_case, call, want) => {
    peers.requests.length = 0;
    peers.state.account.lastRefusal = null;
    peers.state.central.lastRefusal = null;
    await call(page);
    expect(peers.state.account.lastRefusal).toBeNull();
    expect(peers.state.central.lastRefusal).toBeNull();
    expect(made().map(summary)).toEqual(want);
  });
});
