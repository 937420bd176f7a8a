import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { privateKeyToAccount } from 'viem/accounts';
import { startPeers, type Peers } from '@peers/peers';
import { loadAgainstPeers, diagData } from '@peers/clientModules';
import type { RecordedRequest } from '@peers/registry';
import { installFakeVault, type FakeVault } from '@account/testing/fakeVault';
import { funderCandidates } from '@account/funders';

// Fresh module graphs (and the EVM library) load slowly on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

// Every trading REST request against the loopback exchange and vendor's
// server, which verify each level-2 signature, order and binding for real.
const KEY = '0x59c6995e998f97a5a0044966f0945389dc9e86dae88c7a8412f4603b6b78690d';
const SIGNER = privateKeyToAccount(KEY).address;
const FUNDER = funderCandidates(SIGNER)[1].address; // the key's proxy wallet
const CID = `0x${'c1'.repeat(32)}`;
const TOKEN = '71321045679252212594626385532706912750332728571942532289631379312455583992563';
const TICKET = { tokenId: TOKEN, price: 0.35, size: 12.5, tick: 0.01 };
const ORDER_ID = `0x${'ab'.repeat(32)}`;

let peers: Peers;
let vault: FakeVault;
beforeAll(async () => {
  peers = await startPeers();
});
afterAll(() => peers.stop());
beforeEach(() => {
  localStorage.clear();
  peers.reset();
  const s = peers.state.account;
  for (const m of [
    s.apiKeys,
    s.orders,
    s.openOrders,
    s.balances,
    s.activity,
    peers.state.data.positions,
    peers.state.data.trades,
  ])
    m.clear();
  for (const m of [peers.state.central.orders, peers.state.central.nicknames, peers.state.central.positions]) m.clear();
  s.ordersPageSize = 500;
  s.lastRefusal = null;
  peers.state.central.lastRefusal = null;
  s.markets.set(TOKEN, { neg_risk: false, tick: '0.01', condition_id: CID, v: 'v1', fd: { r: 0.02, e: 1, to: true } });
  vault = installFakeVault({ signingKey: KEY });
});
afterEach(() => vi.unstubAllEnvs());

const load = () =>
  loadAgainstPeers(peers, async () => ({
    rest: await import('@ladder/rest'),
    orders: await import('@account/orderRequests'),
    creds: await import('@account/credentials'),
    ctx: await import('@account/signingContext'),
    hints: await import('@account/marketVersionHints'),
    diag: await import('@app/diag'),
    signed: await import('./sendSignedOrder'),
  }));
type Loaded = Awaited<ReturnType<typeof load>>;

/** Credentials from the exchange, with the account the ladder keeps in them. */
async function arm(m: Loaded, account: Record<string, unknown> = { funder: FUNDER, signatureType: 1 }) {
  const creds = await m.creds.createOrDeriveL2('direct');
  vault.l2Creds = JSON.stringify({ ...creds, ...account });
  return creds;
}

/** The server in force is not the default one. */
function chooseServer() {
  localStorage.setItem(
    'velatrix_servidor',
    JSON.stringify({ nome: 'srv1', api: peers.centralApi('srv1'), fixo: true, em: Date.now() }),
  );
}

/** The requests the call made, leaving out clock reads. */
function sent(): RecordedRequest[] {
  return peers.requests.filter((r) => !(r.path === '/time' && r.service === 'clob'));
}

function expectL2(r: RecordedRequest) {
  expect(r.headers.poly_address).toBe(SIGNER);
  expect(Math.abs(Number(r.headers.poly_timestamp) - Date.now() / 1000)).toBeLessThan(5);
  expect(r.headers.poly_api_key).toBeTruthy();
}

interface Want {
  service: RecordedRequest['service'];
  method: string;
  path: string;
  server?: string;
  query?: Record<string, string>;
  body?: string;
  l2?: boolean;
}

describe('each request as the exchange and the vendor take it', () => {
  const cases: [string, (m: Loaded) => Promise<() => Promise<unknown>>, (answer: unknown, m: Loaded) => void, Want][] = [
    [
      'relayRequest of an order',
      async (m) => {
        const req = await m.orders.buyRequest(TICKET);
        return () => m.rest.relayRequest(req);
      },
      (a, m) => expect(m.rest.parseOrderAnswer(a)).toMatchObject({ success: true, status: 'live' }),
      { service: 'clob', method: 'POST', path: '/order', l2: true },
    ],
    [
      'relayRequest of a cancellation',
      async (m) => {
        const req = await m.orders.cancelRequest(ORDER_ID);
        return () => m.rest.relayRequest(req);
      },
      (a) => expect(a).toEqual({ canceled: [], not_canceled: { [ORDER_ID]: 'order not found' } }),
      { service: 'clob', method: 'DELETE', path: '/order', body: JSON.stringify({ orderID: ORDER_ID }), l2: true },
    ],
    [
      'orderById',
      async (m) => {
        const placed = m.rest.parseOrderAnswer(await m.rest.relayRequest(await m.orders.buyRequest(TICKET)));
        const id = m.rest.orderAnswerId(placed)!;
        return () => m.rest.orderById(id);
      },
      (a) => expect(a).toEqual({ status: 'LIVE', size_matched: '0', original_size: '12.5' }),
      { service: 'clob', method: 'GET', path: '/data/order/', l2: true },
    ],
    [
      'openOrdersRead',
      async (m) => () => m.rest.openOrdersRead(),
      (a) => expect(a).toEqual([]),
      { service: 'clob', method: 'GET', path: '/data/orders', query: {}, body: '', l2: true },
    ],
    [
      'collateralBalance',
      async (m) => {
        peers.state.account.balances.set(1, '12345678');
        return () => m.rest.collateralBalance();
      },
      (a) => expect(a).toBe(12.345678),
      {
        service: 'clob',
        method: 'GET',
        path: '/balance-allowance',
        query: { asset_type: 'COLLATERAL', signature_type: '1' },
        body: '',
        l2: true,
      },
    ],
    [
      'marketFee',
      async (m) => () => m.rest.marketFee(CID),
      (a) => expect(a).toEqual({ r: 0.02, e: 1, to: true }),
      { service: 'clob', method: 'GET', path: `/clob-markets/${CID}`, l2: false },
    ],
    [
      'positionsOf',
      async (m) => () => m.rest.positionsOf(FUNDER),
      (a) => expect(a).toEqual([]),
      { service: 'data', method: 'GET', path: '/v2/positions', query: { user: FUNDER, limit: '1000' }, l2: false },
    ],
    [
      'bindNickname, to the default server',
      async (m) => {
        chooseServer();
        return () => m.rest.bindNickname('  trader  ');
      },
      (a) => expect(a).toEqual({ address: FUNDER.toLowerCase(), nickname: 'trader' }),
      { service: 'central', server: '', method: 'POST', path: '/nickname' },
    ],
    [
      'nicknameOf an address holding "/" and "?", to the default server',
      async (m) => {
        chooseServer();
        peers.state.central.nicknames.set('0x/?x', 'odd');
        return () => m.rest.nicknameOf('0x/?x');
      },
      (a) => expect(a).toBe('odd'),
      { service: 'central', server: '', method: 'GET', path: '/nickname/0x%2F%3Fx' },
    ],
    [
      'centralBuy',
      async (m) => {
        chooseServer();
        return () => m.rest.centralBuy(TOKEN, 0.35, 12.5);
      },
      (a) => expect(a).toMatchObject({ success: true }),
      {
        service: 'central',
        server: 'srv1',
        method: 'POST',
        path: '/order/buy',
        body: JSON.stringify({ token_id: TOKEN, price: 0.35, size: 12.5, side: 'buy' }),
      },
    ],
    [
      'centralBuySigned',
      async (m) => {
        chooseServer();
        const order = await m.orders.signedOrderForCentral(TICKET);
        return () => m.rest.centralBuySigned(order);
      },
      (a) => expect(a).toMatchObject({ success: true, status: 'live' }),
      { service: 'central', server: 'srv1', method: 'POST', path: '/order/buy-signed' },
    ],
    [
      'centralSell',
      async (m) => {
        chooseServer();
        return () => m.rest.centralSell(TOKEN, 0.6, 3);
      },
      (a) => expect(a).toMatchObject({ success: true }),
      {
        service: 'central',
        server: 'srv1',
        method: 'POST',
        path: '/order/sell',
        body: JSON.stringify({ token_id: TOKEN, price: 0.6, size: 3, side: 'sell' }),
      },
    ],
    [
      'centralCancel of an id holding "/" and "?"',
      async (m) => {
        chooseServer();
        peers.state.central.orders.set('a/b?c', {});
        return () => m.rest.centralCancel('a/b?c');
      },
      (a) => expect(a).toEqual({ canceled: ['a/b?c'], not_canceled: {} }),
      { service: 'central', server: 'srv1', method: 'DELETE', path: '/order/a%2Fb%3Fc', body: '' },
    ],
    [
      'centralOpenOrders',
      async (m) => {
        chooseServer();
        peers.state.central.openOrders = [{ id: '0x1', token_id: TOKEN, side: 'BUY', price: '0.3', size: '5' }, { no: 'id' }];
        return () => m.rest.centralOpenOrders();
      },
      (a) => expect(a).toEqual([{ id: '0x1', token_id: TOKEN, side: 'BUY', price: '0.3', size: '5' }]),
      { service: 'central', server: 'srv1', method: 'GET', path: '/order/open' },
    ],
    [
      'centralPositions',
      async (m) => {
        chooseServer();
        peers.state.central.positions.set(FUNDER.toLowerCase(), [{ asset: TOKEN, size: 4, avg_price: 0.5 }]);
        return () => m.rest.centralPositions(FUNDER);
      },
      (a) => expect(a).toEqual([{ token_id: TOKEN, size: 4, avg_price: 0.5 }]),
      { service: 'central', server: 'srv1', method: 'GET', path: '/order/positions', query: { wallet: FUNDER } },
    ],
  ];

  it.each(cases)('%s', async (_case, prepare, check, want) => {
    const m = await load();
    await arm(m);
    const run = await prepare(m);
    peers.requests.length = 0;
    const answer = await run();
    expect(peers.state.account.lastRefusal).toBeNull();
    expect(peers.state.central.lastRefusal).toBeNull();
    check(answer, m);
    const [r, ...more] = sent();
    expect(more).toEqual([]);
    expect(r).toMatchObject({ service: want.service, method: want.method });
    if (want.path.endsWith('/')) expect(r.path.startsWith(want.path)).toBe(true);
    else expect(r.path).toBe(want.path);
    if (want.server !== undefined) expect(r.server).toBe(want.server);
    if (want.query) expect(r.query).toEqual(want.query);
    if (want.body !== undefined) expect(r.body).toBe(want.body);
    if (want.l2) expectL2(r);
    if (want.l2 === false || want.service === 'central')
      expect(Object.keys(r.headers).filter((h) => h.startsWith('poly_'))).toEqual([]);
  });
});

describe('failures', () => {
  const refusedConnection = async () => {
    vi.resetModules();
    vi.stubEnv('VITE_CLOB_REST_URL', 'https://127.0.0.1:9');
    vi.stubEnv('VITE_DATA_API_URL', 'https://127.0.0.1:9');
  };

  it('no answer: status 0 with the failure text, or the default text when it has none', async () => {
    const m = await load();
    const req = { method: 'DELETE' as const, path: '/order', headers: {}, body: '{}' };
    await refusedConnection();
    const offline = { rest: await import('@ladder/rest') };
    await expect(offline.rest.relayRequest(req)).rejects.toMatchObject({ name: 'HttpError', status: 0, message: 'fetch failed' });
    await expect(offline.rest.dataApiGet('/v2/positions')).rejects.toMatchObject({ status: 0, message: 'fetch failed' });
    const spy = vi.spyOn(globalThis, 'fetch').mockRejectedValue(new TypeError(''));
    try {
      await expect(m.rest.relayRequest(req)).rejects.toMatchObject({ status: 0, message: 'Falha de rede no modo direto (VPN?)' });
      await expect(m.rest.dataApiGet('/v2/positions')).rejects.toMatchObject({
        status: 0,
        message: 'Falha de rede na data-api (VPN?)',
      });
    } finally {
      spy.mockRestore();
    }
  });

  it.each([
    ['a JSON error', { status: 400, body: { error: 'not enough balance' } }, 400, 'not enough balance'],
    ['a JSON errorMsg', { status: 400, body: { errorMsg: 'invalid tick' } }, 400, 'invalid tick'],
    ['a JSON message', { status: 400, body: { error: '', message: 'bad' } }, 400, 'bad'],
    ['a JSON detail', { status: 400, body: { detail: 'slow down' } }, 400, 'slow down'],
    ['an HTML body', { status: 500, body: '<html><body>oops</body></html>' }, 500, 'Internal Server Error'],
  ])('a refusal with %s', async (_case, answer, status, message) => {
    const m = await load();
    peers.queue('clob', 'DELETE', '/order', answer);
    await expect(m.rest.relayRequest({ method: 'DELETE', path: '/order', headers: {}, body: '{}' })).rejects.toMatchObject({
      status,
      message,
    });
  });

  it('an answer without a status text reads "HTTP <status>"', async () => {
    const m = await load();
    const spy = vi
      .spyOn(globalThis, 'fetch')
      .mockImplementation(async () => new Response('<html/>', { status: 502, statusText: '' }));
    try {
      await expect(m.rest.relayRequest({ method: 'DELETE', path: '/order', headers: {}, body: '{}' })).rejects.toMatchObject({
        status: 502,
        message: 'HTTP 502',
      });
      await expect(m.rest.dataApiGet('/v2/trades')).rejects.toMatchObject({ status: 502, message: 'HTTP 502' });
    } finally {
      spy.mockRestore();
    }
  });

  it('data API refusals carry the status text only', async () => {
    const m = await load();
    peers.queue('data', 'GET', '/v2/positions', { status: 400, body: { error: 'invalid user' } });
    await expect(m.rest.dataApiGet('/v2/positions?user=x')).rejects.toMatchObject({ status: 400, message: 'Bad Request' });
  });

  it('an order refused with status 200 reaches the caller as an answer', async () => {
    const m = await load();
    peers.queue('clob', 'POST', '/order', { body: { success: false, errorMsg: 'order crosses the book' } });
    const a = m.rest.parseOrderAnswer(await m.rest.relayRequest({ method: 'POST', path: '/order', headers: {}, body: '{}' }));
    expect(m.rest.orderRefusalText(a, 'own')).toBe('order crosses the book');
  });

  it('2xx bodies that are not JSON: a failure with the 2xx status from the exchange, [] from the data API', async () => {
    const m = await load();
    peers.queue('clob', 'DELETE', '/order', { status: 200, body: 'ok' });
    peers.queue('data', 'GET', '/v2/trades', { status: 200, body: '<html/>' });
    const cancel = m.rest.relayRequest({ method: 'DELETE', path: '/order', headers: {}, body: '{}' });
    await expect(cancel).rejects.toMatchObject({ name: 'HttpError', status: 200 });
    expect(await m.rest.dataApiGet('/v2/trades')).toEqual([]);
  });

  it('vendor calls fail with CentralError: 0 and the platform text without an answer, the 2xx status for a body that is not JSON', async () => {
    chooseServer();
    peers.queue('central', 'POST', '/order/buy', { status: 200, body: 'ok' });
    peers.queue('central', 'DELETE', '/order/:id', { status: 404, body: { detail: 'no such order' } });
    const m = await load();
    await expect(m.rest.centralBuy(TOKEN, 0.3, 1)).rejects.toMatchObject({ name: 'CentralError', status: 200 });
    await expect(m.rest.centralCancel('0x1')).rejects.toMatchObject({
      name: 'CentralError',
      status: 404,
      message: 'no such order',
    });
    localStorage.setItem('velatrix_servidor', JSON.stringify({ nome: 'x', api: 'https://127.0.0.1:9/api', fixo: true, em: 0 }));
    await expect(m.rest.centralOpenOrders()).rejects.toMatchObject({ name: 'CentralError', status: 0, message: 'fetch failed' });
  });

  const texts = {
    semL2Ordens: 'Sem L2 no cofre pra ler as ordens abertas',
    semL2Saldo: 'Sem L2 no cofre pra ler o saldo',
    semSignatureType: 'signatureType não resolvido no cofre',
    configureAntesDoNickname: 'Configure a carteira antes de registrar o nickname',
    naoArmada: 'Assinatura local não armada (cole a chave em Ajustes)',
  };
  const CREDS = { key: 'k', secret: 'c2VjcmV0', passphrase: 'p' };
  it.each([
    ['open orders without credentials', null, KEY, (m: Loaded) => m.rest.openOrdersRead(), texts.semL2Ordens],
    ['balance without credentials', null, KEY, (m: Loaded) => m.rest.collateralBalance(), texts.semL2Saldo],
    [
      'balance without a signature type',
      { ...CREDS, funder: FUNDER },
      KEY,
      (m: Loaded) => m.rest.collateralBalance(),
      texts.semSignatureType,
    ],
    ['nickname without a funder', CREDS, KEY, (m: Loaded) => m.rest.bindNickname('x'), texts.configureAntesDoNickname],
    ['open orders without a key', CREDS, null, (m: Loaded) => m.rest.openOrdersRead(), texts.naoArmada],
    ['balance without a key', { ...CREDS, signatureType: 1 }, null, (m: Loaded) => m.rest.collateralBalance(), texts.naoArmada],
    ['order by id without a key', CREDS, null, (m: Loaded) => m.rest.orderById(ORDER_ID), texts.naoArmada],
    ['nickname without a key', { ...CREDS, funder: FUNDER }, null, (m: Loaded) => m.rest.bindNickname('x'), texts.naoArmada],
  ])('%s fails before any request', async (_case, creds, key, call, text) => {
    vault.l2Creds = creds && JSON.stringify(creds);
    vault.signingKey = key;
    const m = await load();
    await expect(call(m)).rejects.toThrow(text);
    expect(sent()).toEqual([]);
  });

  it('a balance answer without `balance` reads as null', async () => {
    const m = await load();
    await arm(m);
    expect(await m.rest.collateralBalance()).toBeNull();
  });

  it('orderById answers null without a request for a local id or without credentials, and on a failed read', async () => {
    const m = await load();
    expect(await m.rest.orderById(ORDER_ID)).toBeNull();
    await arm(m);
    peers.requests.length = 0;
    expect(await m.rest.orderById('temp_1')).toBeNull();
    expect(sent()).toEqual([]);
    expect(await m.rest.orderById(ORDER_ID)).toBeNull(); // the exchange does not know it: 404
    expect(sent()).toHaveLength(1);
  });
});

describe('open orders paging', () => {
  const row = (i: number) => ({
    id: `0x${i}`,
    asset_id: TOKEN,
    side: 'BUY',
    price: '0.3',
    original_size: '5',
    size_matched: '0',
    status: 'LIVE',
  });
  const dump = (m: Loaded) => m.diag.buildDiagnosticsDump();

  it('"LTE=" on the first page makes one request', async () => {
    const m = await load();
    const creds = await arm(m);
    peers.state.account.openOrders.set(creds.key, [row(1), row(2)]);
    peers.requests.length = 0;
    expect(await m.rest.openOrdersRead()).toEqual([row(1), row(2)]);
    expect(sent()).toHaveLength(1);
    expect(diagData(dump(m), 'ordens.paginadas')).toEqual([]);
  });

  it('follows cursors, and a repeated cursor stops after the repeat', async () => {
    const m = await load();
    await arm(m);
    peers.queue('clob', 'GET', '/data/orders', { body: { data: [row(1)], next_cursor: 'MQ==' } }, { body: [row(2)] });
    expect(await m.rest.openOrdersRead()).toEqual([row(1), row(2)]);
    peers.queue(
      'clob',
      'GET',
      '/data/orders',
      { body: { data: [row(1)], next_cursor: 'a/b=' } },
      { body: { data: [row(2)], next_cursor: 'a/b=' } },
    );
    peers.requests.length = 0;
    expect(await m.rest.openOrdersRead()).toEqual([row(1), row(2)]);
    expect(sent().map((r) => r.url)).toEqual(['/data/orders', '/data/orders?next_cursor=a%2Fb%3D']);
    expect(diagData(dump(m), 'ordens.paginadas').at(-1)).toMatchObject({ paginas: 2, ordens: 2 });
  });

  it('stops at 20 pages', async () => {
    const m = await load();
    const creds = await arm(m);
    peers.state.account.ordersPageSize = 1;
    peers.state.account.openOrders.set(
      creds.key,
      Array.from({ length: 25 }, (_, i) => row(i)),
    );
    peers.requests.length = 0;
    expect(await m.rest.openOrdersRead()).toHaveLength(20);
    expect(sent()).toHaveLength(20);
    expect(diagData(dump(m), 'ordens.paginadas')).toEqual([expect.objectContaining({ paginas: 20, ordens: 20 })]);
  });

  it('a failed page fails the read', async () => {
    const m = await load();
    await arm(m);
    peers.queue('clob', 'GET', '/data/orders', { body: { data: [row(1)], next_cursor: 'MQ==' } }, { status: 500, body: 'down' });
    await expect(m.rest.openOrdersRead()).rejects.toMatchObject({ status: 500 });
  });

  // A 2xx answer that is not a page says nothing of the orders: read as none, it would empty the shown list.
  it.each([
    ['a body that is not JSON', { body: '<html>ok</html>' }, { status: 200 }],
    ['an empty body', { status: 200, body: '' }, { status: 200 }],
    ['an object of another shape', { body: { orders: [row(1)] } }, { message: 'página de ordens abertas fora do formato' }],
    ['a bare text', { body: '"ok"' }, { message: 'página de ordens abertas fora do formato' }],
  ])('%s answered 2xx fails the read, on the first page or a later one', async (_case, answer, failure) => {
    const m = await load();
    await arm(m);
    peers.queue('clob', 'GET', '/data/orders', answer);
    await expect(m.rest.openOrdersRead()).rejects.toMatchObject(failure);
    peers.queue('clob', 'GET', '/data/orders', { body: { data: [row(1)], next_cursor: 'MQ==' } }, answer);
    await expect(m.rest.openOrdersRead()).rejects.toMatchObject(failure);
  });

  it('a strange first page is still noted as no rows of a strange shape', async () => {
    const m = await load();
    await arm(m);
    peers.queue('clob', 'GET', '/data/orders', { body: { orders: [row(1)] } });
    await expect(m.rest.openOrdersRead()).rejects.toThrow();
    expect(diagData(dump(m), 'ordens.vazia')).toEqual([{ paginas: 1, formaEstranha: 1 }]);
  });

  it('sharedOpenOrders reads for itself, then answers from memory', async () => {
    const m = await load();
    const creds = await arm(m);
    peers.state.account.openOrders.set(creds.key, [row(1)]);
    expect(await m.rest.sharedOpenOrders()).toEqual({ ordens: [row(1)], fonte: 'propria' });
    // Asked again for a list no older than a moment ago: the window's memory, no second read.
    const reads = peers.requests.filter((r) => r.path === '/data/orders').length;
    expect(await m.rest.sharedOpenOrders(Date.now() - 5_000)).toEqual({ ordens: [row(1)], fonte: 'memoria' });
    expect(peers.requests.filter((r) => r.path === '/data/orders')).toHaveLength(reads);
  });
});

describe('marketPnl', () => {
  const OTHER = '99';
  const trade = (side: 'BUY' | 'SELL', size: number, price: number, t: number, hash: string) => ({
    type: 'TRADE',
    conditionId: CID,
    asset: TOKEN,
    side,
    size,
    price,
    timestamp: t,
    transaction_hash: hash,
  });
  const buy = trade('BUY', 10, 0.4, 100, '0xb');
  const sell = trade('SELL', 4, 0.6, 200, '0xs');

  function seed(activity: unknown[]) {
    const user = FUNDER;
    peers.state.account.activity.set(user, [...activity, { ...buy, conditionId: `0x${'ee'.repeat(32)}`, asset: OTHER }]);
    peers.state.data.trades.set(user, [
      { ...buy, taker: true },
      { ...sell, taker: false },
    ]);
    peers.state.data.positions.set(user, [
      { asset: TOKEN, conditionId: CID, current_size: '6', avgPrice: '0.45', current_price: '0.5' },
    ]);
  }

  it('a complete read: positions averaged from the activity, realized profit, fills tagged taker and maker', async () => {
    seed([buy, sell]);
    const m = await load();
    const r = await m.rest.marketPnl(CID, FUNDER);
    expect(r).toEqual({
      positions: [{ token_id: TOKEN, size: 6, avg_price: expect.closeTo(0.4, 9) }],
      realized: expect.closeTo(0.8, 9),
      fills: [
        { time: 100, asset: TOKEN, side: 'BUY', size: 10, price: 0.4, hash: '0xb', taker: true },
        { time: 200, asset: TOKEN, side: 'SELL', size: 4, price: 0.6, hash: '0xs', taker: false },
      ],
      approx: false,
      taxaConhecida: true,
    });
    const q = (path: string) =>
      sent()
        .filter((x) => x.path === path)
        .map((x) => x.query);
    const market = { user: FUNDER, condition: CID };
    expect(q('/v2/positions')).toEqual([{ ...market, limit: '1000' }]);
    expect(q('/v2/activity')).toEqual([
      { ...market, type: 'TRADE,SPLIT,MERGE,REDEEM,CONVERSION', sort_direction: 'ASC', start: '1', limit: '1000' },
    ]);
    expect(q('/v2/trades')).toEqual([
      { ...market, start: '1', limit: '1000', taker_only: 'false' },
      { ...market, start: '1', limit: '1000', taker_only: 'true' },
    ]);
  });

  it.each([
    [
      'other activity is dropped and makes it approximate',
      () => seed([buy, { type: 'REDEEM', conditionId: CID, size: 6 }, sell]),
      { approx: true, taxaConhecida: true },
    ],
    [
      'failed trades count as none',
      () => (seed([buy, sell]), peers.queue('data', 'GET', '/v2/trades', { status: 500, body: 'x' })),
      { approx: false, taxaConhecida: false },
    ],
    [
      'truncated activity',
      () => {
        seed([]);
        peers.override('data', 'GET', '/v2/activity', () => ({ body: { data: [buy], pagination: { next_cursor: 'more' } } }));
      },
      { approx: true, taxaConhecida: false },
    ],
  ])('%s', async (_case, arrange, want) => {
    arrange();
    const m = await load();
    const r = await m.rest.marketPnl(CID, FUNDER);
    expect(r).toMatchObject(want);
    if (!want.taxaConhecida) expect(r.fills.every((f) => f.taker === undefined)).toBe(true);
    if (_case.startsWith('other')) expect(r.fills.map((f) => f.side)).toEqual(['BUY', 'SELL']);
    if (_case === 'truncated activity') expect(sent().filter((x) => x.path === '/v2/activity')).toHaveLength(50);
  });

  it('fails when positions or activity fail', async () => {
    seed([buy]);
    const m = await load();
    peers.queue('data', 'GET', '/v2/positions', { status: 502, body: 'x' });
    await expect(m.rest.marketPnl(CID, FUNDER)).rejects.toMatchObject({ status: 502 });
    peers.queue('data', 'GET', '/v2/activity', { status: 500, body: 'x' });
    await expect(m.rest.marketPnl(CID, FUNDER)).rejects.toMatchObject({ status: 500 });
  });

  it('positionsOf reads version-2 rows with the version-1 names beside them', async () => {
    seed([]);
    const m = await load();
    expect(await m.rest.positionsOf(FUNDER)).toEqual([
      {
        proxy_wallet: FUNDER.toLowerCase(),
        token_id: TOKEN,
        condition_id: CID,
        current_size: 6,
        avg_price: 0.45,
        current_price: 0.5,
        size: 6,
        cur_price: 0.5,
        initial_value: undefined,
        cash_pnl: undefined,
      },
    ]);
  });
});

describe('fee descriptors', () => {
  const KEY_OF = `velatrix_marketfee_${CID}`;
  const feeRequests = () => sent().filter((r) => r.path.startsWith('/clob-markets/'));
  const DAY7 = 604_800_000;

  it('one request per market while it succeeds, shared by calls at once, and stored with its time', async () => {
    const m = await load();
    const [a, b] = await Promise.all([m.rest.marketFee(CID), m.rest.marketFee(CID)]);
    expect(a).toEqual({ r: 0.02, e: 1, to: true });
    expect(b).toEqual(a);
    expect(await m.rest.marketFee(CID)).toEqual(a);
    expect(feeRequests()).toHaveLength(1);
    expect(JSON.parse(localStorage.getItem(KEY_OF)!)).toEqual({ at: expect.any(Number), fd: a });
    expect(m.rest.cachedMarketFee(CID)).toEqual(a);
  });

  it('a market without fees is held as null in memory and on disk', async () => {
    peers.state.account.markets.get(TOKEN)!.fd = undefined;
    const m = await load();
    expect(await m.rest.marketFee(CID)).toBeNull();
    expect(await m.rest.marketFee(CID)).toBeNull();
    expect(feeRequests()).toHaveLength(1);
    const fresh = await load();
    expect(fresh.rest.cachedMarketFee(CID)).toBeNull();
  });

  it('a failed lookup gives null, stores nothing and is asked again', async () => {
    const m = await load();
    peers.queue('clob', 'GET', '/clob-markets/:c', { status: 500, body: 'x' });
    expect(await m.rest.marketFee(CID)).toBeNull();
    expect(localStorage.getItem(KEY_OF)).toBeNull();
    expect(m.rest.cachedMarketFee(CID)).toBeUndefined();
    expect(await m.rest.marketFee(CID)).toEqual({ r: 0.02, e: 1, to: true });
    expect(feeRequests()).toHaveLength(2);
  });

  it.each([
    ['a second short of 7 days old', { at: -DAY7 + 1000, fd: { r: 0.1, e: 2, to: false } }, { r: 0.1, e: 2, to: false }],
    ['7 days and 1 ms old', { at: -DAY7 - 1, fd: { r: 0.1 } }, undefined],
    ['without a time', { fd: { r: 0.1 } }, undefined],
    ['not JSON', 'x', undefined],
  ])('a stored entry %s', async (_case, entry, want) => {
    const m = await load();
    const text =
      typeof entry === 'string' ? entry : JSON.stringify({ ...entry, ...('at' in entry ? { at: Date.now() + entry.at } : {}) });
    localStorage.setItem(KEY_OF, text);
    expect(m.rest.cachedMarketFee(CID)).toEqual(want);
    if (want === undefined && typeof entry !== 'string') expect(localStorage.getItem(KEY_OF)).toBeNull();
    expect(m.rest.cachedMarketFee(null)).toBeUndefined();
    expect(await m.rest.marketFee('')).toBeNull();
    expect(sent()).toEqual([]);
  });
});

describe('nicknames', () => {
  it.each([
    ['a 40-character nickname is signed and sent cut to 32', `${'n'.repeat(40)}`, 'n'.repeat(32)],
    ['an empty nickname is signed as empty and sent as null', '   ', null],
  ])('%s, to the default server', async (_case, given, bound) => {
    chooseServer();
    const m = await load();
    await arm(m);
    peers.state.central.nicknames.set(FUNDER.toLowerCase(), 'old');
    peers.requests.length = 0;
    expect(await m.rest.bindNickname(given)).toEqual({ address: FUNDER.toLowerCase(), nickname: bound });
    const [r] = sent();
    expect(r).toMatchObject({ service: 'central', server: '', method: 'POST', path: '/nickname' });
    expect(JSON.parse(r.body)).toEqual({
      address: FUNDER,
      nickname: bound,
      signature: expect.stringMatching(/^0x[0-9a-f]{130}$/),
    });
    expect(peers.state.central.lastRefusal).toBeNull();
    expect(await m.rest.nicknameOf(FUNDER)).toBe(bound);
  });

  it('a binding signed by another key is refused; a failed lookup reads as null', async () => {
    const m = await load();
    await arm(m, { funder: funderCandidates(privateKeyToAccount(`0x${'11'.repeat(32)}`).address)[1].address });
    await expect(m.rest.bindNickname('x')).rejects.toThrow('signature does not own the wallet');
    peers.queue('central', 'GET', '/nickname/:a', { status: 500, body: 'x' });
    expect(await m.rest.nicknameOf(FUNDER)).toBeNull();
  });
});

describe('an order refused after its market moved to another exchange version', () => {
  type Arrange = (m: Loaded) => void | (() => void);
  // The exchange names the version only on the book: the move is seen once the window's book answer says "v2".
  const movedUnseen = () => {
    peers.state.account.markets.get(TOKEN)!.v = 'v2';
  };
  const toV2 = (m: Loaded) => {
    movedUnseen();
    m.hints.noteMarketVersion(TOKEN, 'livro', 'v2', CID);
  };
  const cases: [string, string | undefined, Arrange, { de: string; para: string } | null][] = [
    ['refused with a status', 'v1', toV2, { de: 'v1', para: 'v2' }],
    [
      'refused with success false',
      'v1',
      (m) => {
        toV2(m);
        peers.queue('clob', 'POST', '/order', { body: { success: false, errorMsg: 'invalid signature' } });
      },
      { de: 'v1', para: 'v2' },
    ],
    ['a context without a version counts as "v1"', undefined, toV2, { de: 'v1', para: 'v2' }],
    ['a move the book has not told', 'v1', movedUnseen, null],
    [
      'the version unchanged',
      'v1',
      () => peers.queue('clob', 'POST', '/order', { status: 400, body: { error: 'not enough balance' } }),
      null,
    ],
    [
      'a lookup that finds nothing',
      'v1',
      () => {
        movedUnseen();
        peers.queue('clob', 'GET', '/markets-by-token/:t', { status: 404, body: { error: 'market not found' } });
      },
      null,
    ],
    [
      'no answer',
      'v1',
      () => {
        movedUnseen();
        const spy = vi.spyOn(globalThis, 'fetch').mockRejectedValueOnce(new TypeError('fetch failed'));
        return () => spy.mockRestore();
      },
      null,
    ],
  ];

  it.each(cases)('%s', async (_case, v, arrange, change) => {
    peers.state.account.markets.get(TOKEN)!.v = v;
    const m = await load();
    await arm(m);
    const versao = await m.ctx.versionOf(TOKEN);
    const request = await m.orders.buyRequest(TICKET);
    const restore = arrange(m);
    const answer = await m.rest.sendSignedOrder(TOKEN, versao, request).then(
      (a) => a,
      (e: unknown) => e,
    );
    restore?.();
    expect(answer instanceof Error || (answer as { success: boolean }).success === false).toBe(true);
    await m.signed.versionChecksSettled();
    const logged = diagData(m.diag.buildDiagnosticsDump(), 'assinatura.versaoMudou');
    expect(logged).toEqual(change ? [{ token: TOKEN.slice(-6), ...change }] : []);

    // Nothing is sent again; the next order is built from what is now known.
    peers.requests.length = 0;
    const next = await m.orders.buyRequest(TICKET);
    expect(sent().filter((r) => r.path === '/order')).toEqual([]);
    expect(sent().some((r) => r.path === '/neg-risk')).toBe(change !== null);
    if (change) {
      expect(m.rest.parseOrderAnswer(await m.rest.sendSignedOrder(TOKEN, await m.ctx.versionOf(TOKEN), next))).toMatchObject({
        success: true,
      });
    }
  });

  it('on the key-only path the next buy waits for the account once the context is forgotten', async () => {
    const m = await load();
    await arm(m);
    const versao = await m.ctx.versionOf(TOKEN);
    vault.l2Creds = null;
    const order = await m.orders.signedOrderForCentral(TICKET); // signed from the context the window holds
    toV2(m);
    chooseServer();
    await expect(m.rest.sendSignedOrder(TOKEN, versao, order)).rejects.toMatchObject({ name: 'CentralError', status: 400 });
    expect(peers.state.central.lastRefusal).toBe('signature is not the signer’s');
    await m.signed.versionChecksSettled();
    expect(diagData(m.diag.buildDiagnosticsDump(), 'assinatura.versaoMudou')).toEqual([
      { token: TOKEN.slice(-6), de: 'v1', para: 'v2' },
    ]);
    await expect(m.orders.signedOrderForCentral(TICKET)).rejects.toThrow('Conta não configurada');
  });
});
