import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { privateKeyToAccount } from 'viem/accounts';
import { startPeers, type Peers } from '@peers/peers';
import { loadAgainstPeers } from '@peers/clientModules';
import { installFakeVault, type FakeVault } from './testing/fakeVault';
import { funderCandidates } from './funders';
import type { L2Creds } from './vault';
import { l2Headers } from './authHeaders';

// Fresh module graphs (and the EVM library) load slowly on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

// The create-then-derive flow, account discovery and order requests against
// the loopback exchange, which checks every signature for real.
const KEY_A = '0x59c6995e998f97a5a0044966f0945389dc9e86dae88c7a8412f4603b6b78690d';
const KEY_B = '0x5de4111afa1a4b94908f83103eb1f1706367c2e68ca870fc3fb9a804cdab365a';
const CID = `0x${'cd'.repeat(32)}`;
const TOKEN_V1 = '11111111111111111111';
const TOKEN_NR = '22222222222222222222';
const TOKEN_V2 = '33333333333333333333';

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
  s.apiKeys.clear();
  s.orders.clear();
  s.profiles.clear();
  s.activity.clear();
  s.lastRefusal = null;
  s.markets.set(TOKEN_V1, { neg_risk: false, tick: '0.01', condition_id: `0x${'01'.repeat(32)}`, v: 'v1' });
  s.markets.set(TOKEN_NR, { neg_risk: true, tick: '0.001', condition_id: `0x${'02'.repeat(32)}` });
  s.markets.set(TOKEN_V2, { neg_risk: true, tick: '0.01', condition_id: CID, v: 'v2' });
  vault = installFakeVault({ signingKey: KEY_A });
});
afterEach(() => vi.unstubAllEnvs());

const load = () =>
  loadAgainstPeers(peers, async () => ({
    ...(await import('@account/credentials')),
    ...(await import('@account/account')),
    ...(await import('@account/orderRequests')),
    ...(await import('@account/marketVersionHints')),
  }));

/** The token's book as a ladder reads it first: the exchange names a version-2 market's version only there. */
async function readBook(m: Awaited<ReturnType<typeof load>>, token: string) {
  if (!peers.state.market.books.has(token)) peers.state.market.setBook(token, {});
  const book = (await (await fetch(`${peers.url('clob')}/book?token_id=${token}`)).json()) as Record<string, unknown>;
  m.noteMarketVersion(token, 'livro', book.version, book.market);
}

async function send(req: { method: string; path: string; headers: Record<string, string>; body: string }) {
  const res = await fetch(`${peers.url('clob')}${req.path}`, { method: req.method, headers: req.headers, body: req.body });
  return { status: res.status, body: (await res.json()) as Record<string, unknown> };
}

describe('create then derive', () => {
  it('creates a key, and derives the same one once the key exists', async () => {
    const m = await load();
    const created = await m.createOrDeriveL2('direct', true);
    expect(created.key).toBeTruthy();
    expect(JSON.parse(vault.l2Creds!)).toEqual(created);
    expect(vault.remembered.l2).toBe(true);
    expect(peers.find('clob', 'GET', '/auth/derive-api-key')).toHaveLength(0);

    vault.l2Creds = JSON.stringify({ ...created, funder: '0x1', signatureType: 1 });
    const again = await m.createOrDeriveL2('direct');
    expect(again).toEqual(created);
    expect(JSON.parse(vault.l2Creds)).toEqual(created); // funder and signature type are dropped
    expect(peers.find('clob', 'POST', '/auth/api-key')).toHaveLength(2);
    expect(peers.find('clob', 'GET', '/auth/derive-api-key')).toHaveLength(1);
    expect(peers.find('clob', 'GET', '/time')).toHaveLength(3);
  });

  it('derives after a failed creation request', async () => {
    const m = await load();
    const first = await m.createOrDeriveL2('direct');
    peers.queue('clob', 'POST', '/auth/api-key', { status: 503, body: 'unavailable' });
    expect(await m.createOrDeriveL2('direct')).toEqual(first);
  });

  it('fails with the texts when nothing comes back, keeping the earlier credentials', async () => {
    const m = await load();
    vault.l2Creds = '{"key":"old","secret":"s","passphrase":"p"}';
    peers.queue('clob', 'POST', '/auth/api-key', { status: 400, body: { error: 'x' } });
    peers.queue('clob', 'GET', '/auth/derive-api-key', { status: 400, body: { error: 'x' } });
    await expect(m.createOrDeriveL2('direct')).rejects.toThrow(/^Derivação da L2 não retornou credenciais$/);
    expect(vault.l2Creds).toBe('{"key":"old","secret":"s","passphrase":"p"}');
  });

  it('notes a failed clock and signs nothing', async () => {
    const m = await load();
    peers.queue('clob', 'GET', '/time', { status: 502, body: String(Math.floor(Date.now() / 1000)) });
    await expect(m.createOrDeriveL2('direct')).rejects.toThrow(
      'Derivação da L2 não retornou credenciais (direta: GET /time sem resposta válida)',
    );
    expect(peers.find('clob', 'POST', '/auth/api-key')).toHaveLength(0);
  });

  it('needs an armed key', async () => {
    vault.signingKey = null;
    const m = await load();
    await expect(m.createOrDeriveL2('direct')).rejects.toThrow('Arme a private key antes de derivar a L2');
    expect(peers.requests).toHaveLength(0);
  });
});

describe('account discovery against the exchange', () => {
  const signer = privateKeyToAccount(KEY_A).address;
  const [eoa, proxy, , uups] = funderCandidates(signer).map((c) => c.address);

  it('takes the profile wallet when it is a derivation of the key', async () => {
    peers.state.account.profiles.set(signer, proxy.toLowerCase());
    vault.l2Creds = '{"key":"k","secret":"s","passphrase":"p"}';
    const m = await load();
    expect(await m.setupAccount()).toMatchObject({ funder: proxy, signatureType: 1, detected: true, persisted: true });
    expect(peers.find('gamma', 'GET', '/public-profile')[0].query.address).toBe(signer);
  });

  it('probes activity when there is no profile; a bare list and a failing probe count as inactive', async () => {
    peers.state.account.activity.set(uups, [{ type: 'TRADE' }]);
    peers.override('data', 'GET', '/v2/activity', ({ req }) =>
      req.query.user === eoa
        ? { body: [{ type: 'TRADE' }] }
        : req.query.user === proxy
          ? { status: 500, body: {} }
          : { body: { data: peers.state.account.activity.get(req.query.user) ?? [] } },
    );
    const m = await load();
    const r = await m.discoverFunder(signer);
    expect(r).toMatchObject({ funder: uups, signature_type: 3, source: 'sondagem', detected: true });
    expect(r.candidates?.find((c) => c.address === proxy)).toMatchObject({ ativa: false, erro: 'data-api 500' });
    expect(peers.find('data', 'GET', '/v2/activity')[0].query).toMatchObject({ start: '1', limit: '1' });
  });
});

describe('orders the exchange accepts', () => {
  const cases = [
    ['EOA', 0, TOKEN_V1],
    ['proxy', 1, TOKEN_NR],
    ['safe', 2, TOKEN_V2],
    ['deposit wallet (UUPS)', 3, TOKEN_V1],
    ['deposit wallet (beacon)', 4, TOKEN_V2],
  ] as const;

  async function armAccount(m: Awaited<ReturnType<typeof load>>, candidate: number) {
    const creds = await m.createOrDeriveL2('direct');
    const address = funderCandidates(privateKeyToAccount(KEY_A).address)[candidate].address;
    const setup = await m.setupAccount(address);
    expect(setup.persisted).toBe(true);
    return creds as L2Creds;
  }

  it.each(cases)('%s, signed and cancelled', async (_case, candidate, token) => {
    const m = await load();
    await armAccount(m, candidate);
    await readBook(m, token);
    const ticket = { tokenId: token, price: 0.35, size: 12.5, tick: 0.01 };
    for (const request of [await m.buyRequest(ticket), await m.sellRequest(ticket)]) {
      const r = await send(request);
      expect(r, String(peers.state.account.lastRefusal)).toMatchObject({ status: 200, body: { success: true, status: 'live' } });
      const cancel = await send(await m.cancelRequest(String(r.body.orderID)));
      expect(cancel.body).toEqual({ canceled: [r.body.orderID], not_canceled: {} });
    }
  });

  it('is refused when the body differs from what was signed, or the order from its signature', async () => {
    const m = await load();
    await armAccount(m, 0);
    const req = await m.buyRequest({ tokenId: TOKEN_V1, price: 0.35, size: 12.5, tick: 0.01 });
    expect((await send({ ...req, body: req.body.replace('"postOnly":false', '"postOnly":true') })).status).toBe(400);
    expect(peers.state.account.lastRefusal).toBe('invalid level-2 signature');
    // Headers signed anew over an order whose amount no longer matches its signature.
    const creds = JSON.parse(vault.l2Creds!) as L2Creds;
    const sent = JSON.parse(req.body);
    const body = JSON.stringify({ ...sent, order: { ...sent.order, makerAmount: '1' } });
    const headers = await l2Headers(privateKeyToAccount(KEY_A), creds, { method: 'POST', requestPath: '/order', body });
    expect((await send({ ...req, headers: { ...headers }, body })).status).toBe(400);
    expect(peers.state.account.lastRefusal).toBe('signature is not the signer’s');
    vault.signingKey = KEY_B; // another key's headers over the same credentials
    expect((await send(await m.cancelRequest('0x1'))).status).toBe(401);
    expect(peers.state.account.lastRefusal).toBe('address is not the key owner');
  });
});
