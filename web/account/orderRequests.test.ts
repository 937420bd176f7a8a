import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createWalletClient, http } from 'viem';
import { privateKeyToAccount } from 'viem/accounts';
import { polygon } from 'viem/chains';
import { createL2Headers, orderToJsonV2, OrderType } from '@polymarket/clob-client-v2';
import { installFakeVault, type FakeVault } from './testing/fakeVault';
import { META_CACHE_KEY } from './marketMetaCache';

// Fresh module graphs (and the EVM library) load slowly on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

type Requests = typeof import('./orderRequests');
let reqs: Requests;
let vault: FakeVault;
const DEV_KEY = '0xac0974bec39a17e36ba4a6b4d238ff944bacb478cbed5efcae784d7bf4f2ff80';
const account = privateKeyToAccount(DEV_KEY);
const TOKEN = '9876543210';
const creds = { key: 'api-key', secret: 'A'.repeat(43) + '=', passphrase: 'pp' };
const ticket = { tokenId: TOKEN, price: 0.57, size: 10, tick: 0.01 };

beforeEach(async () => {
  vi.resetModules();
  localStorage.setItem(META_CACHE_KEY, JSON.stringify({ [TOKEN]: { n: true, t: '0.01', em: Date.now(), v: 'v1' } }));
  vault = installFakeVault({
    signingKey: DEV_KEY,
    l2Creds: JSON.stringify({ ...creds, funder: account.address, signatureType: 0 }),
  });
  reqs = await import('./orderRequests');
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('order requests', () => {
  it('sends exactly the body the headers signed, as the exchange client builds it', async () => {
    const r = await reqs.buyRequest(ticket);
    expect(r.method).toBe('POST');
    expect(r.path).toBe('/order');
    const sent = JSON.parse(r.body);
    expect(sent.order).toMatchObject({ makerAmount: '5700000', takerAmount: '10000000', side: 'BUY', signatureType: 0 });
    expect(typeof sent.order.salt).toBe('number');
    const { salt, ...rest } = sent.order;
    const oracleBody = orderToJsonV2({ ...rest, salt: String(salt) }, creds.key, OrderType.GTC, false, false);
    expect(r.body).toBe(JSON.stringify(oracleBody));
    const oracle = createWalletClient({ account, chain: polygon, transport: http('http://127.0.0.1:9') });
    const ts = Number(r.headers.POLY_TIMESTAMP);
    expect(r.headers).toEqual(await createL2Headers(oracle, creds, { method: 'POST', requestPath: '/order', body: r.body }, ts));
  });

  it('stamps the headers with the exchange clock once it is known', async () => {
    const nowS = Math.floor(Date.now() / 1000);
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response(String(nowS - 75))),
    );
    const { syncClock } = await import('./clock');
    await syncClock();
    const r = await reqs.sellRequest(ticket);
    expect(Number(r.headers.POLY_TIMESTAMP)).toBeGreaterThanOrEqual(nowS - 75);
    expect(Number(r.headers.POLY_TIMESTAMP)).toBeLessThanOrEqual(nowS - 74);
    expect(JSON.parse(r.body).order.side).toBe('SELL');
  });

  it('cancels with the order id as the signed body', async () => {
    const r = await reqs.cancelRequest('0xabc');
    expect(r).toMatchObject({ method: 'DELETE', path: '/order', body: '{"orderID":"0xabc"}' });
    expect(r.headers.POLY_ADDRESS).toBe(account.address);
  });

  it.each([
    ['buy', () => reqs.buyRequest(ticket), 'Derive as credenciais L2 em Ajustes antes de usar o modo sem-chave-na-VPS'],
    ['sell', () => reqs.sellRequest(ticket), 'Derive as credenciais L2 em Ajustes'],
    ['cancel', () => reqs.cancelRequest('0x1'), 'Derive as credenciais L2 primeiro'],
  ])('refuses a %s without credentials', async (_case, run, text) => {
    vault.l2Creds = null;
    await expect(run()).rejects.toThrow(text);
  });

  it('signs for the vendor server with the account, and refuses without one', async () => {
    const c = await reqs.signedOrderForCentral(ticket);
    expect(c).toMatchObject({
      token_id: TOKEN,
      maker_amount: '5700000',
      taker_amount: '10000000',
      side: 'BUY',
      order_type: 'GTC',
      post_only: false,
      expiration: '0',
    });
    expect(c.signature).toMatch(/^0x[0-9a-f]{130}$/);
    vi.resetModules();
    reqs = await import('./orderRequests');
    vault.l2Creds = null;
    await expect(reqs.signedOrderForCentral(ticket)).rejects.toThrow('Conta não configurada');
  });
});

describe("an order's own reads", () => {
  it.each([
    ['key and credentials', DEV_KEY, 'record', { key: true, creds: true }],
    ['a key alone', DEV_KEY, null, { key: true, creds: false }],
    ['nothing', null, null, { key: false, creds: false }],
    // Armed but unreadable: the exchange path is taken and refuses, as the vault's own question says.
    ['credentials that are not a record', DEV_KEY, 'not json', { key: true, creds: true }],
  ] as const)('answer what is armed with %s, in two vault reads', async (_case, key, l2, armed) => {
    vault.signingKey = key;
    vault.l2Creds = l2 === 'record' ? JSON.stringify({ ...creds, funder: account.address, signatureType: 0 }) : l2;
    const reads = reqs.startOrderReads();
    expect(await reads.armed).toEqual(armed);
    expect(vault.calls.map((c) => c.name).sort()).toEqual(['get_l2_creds', 'get_signing_key']);
    if (l2 === 'not json') await expect(reqs.buyRequest(ticket, reads)).rejects.toThrow();
  });

  it('build a sale and a cancellation with no vault read of their own', async () => {
    for (const build of [
      (r: ReturnType<Requests['startOrderReads']>) => reqs.sellRequest(ticket, r),
      (r: ReturnType<Requests['startOrderReads']>) => reqs.cancelRequest('0xabc', r),
    ]) {
      vault.calls.length = 0;
      const reads = reqs.startOrderReads();
      await reads.armed;
      expect((await build(reads)).headers.POLY_API_KEY).toBe(creds.key);
      expect(vault.calls).toHaveLength(2);
    }
  });
});
