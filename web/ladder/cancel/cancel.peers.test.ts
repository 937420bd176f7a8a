import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { privateKeyToAccount } from 'viem/accounts';
import { startPeers, type Peers } from '@peers/peers';
import { loadAgainstPeers } from '@peers/clientModules';
import { installFakeVault, type FakeVault } from '@account/testing/fakeVault';
import { funderCandidates } from '@account/funders';
import { TEXTS_PT } from '@app/texts';

vi.setConfig({ testTimeout: 30_000 });

// Cancellations against the loopback exchange, which verifies each level-2
// header and keeps every order's status, and the vendor's server.
const KEY = '0x59c6995e998f97a5a0044966f0945389dc9e86dae88c7a8412f4603b6b78690d';
const SIGNER = privateKeyToAccount(KEY).address;
const FUNDER = funderCandidates(SIGNER)[1].address;
const TOKEN = '71321045679252212594626385532706912750332728571942532289631379312455583992563';
const oid = (n: number) => `0x${n.toString(16).padStart(64, '0')}`;
const texts = TEXTS_PT.ladder.avisos;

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
  for (const m of [s.apiKeys, s.orders, s.openOrders]) m.clear();
  peers.state.central.orders.clear();
  s.markets.set(TOKEN, {
    neg_risk: false,
    tick: '0.01',
    condition_id: `0x${'c1'.repeat(32)}`,
    v: 'v1',
    fd: { r: 0.02, e: 1, to: true },
  });
  vault = installFakeVault({ signingKey: KEY });
});
afterEach(() => vi.unstubAllEnvs());

const load = () =>
  loadAgainstPeers(peers, async () => ({
    wire: await import('./wire'),
    cancellation: await import('./cancellation'),
    rest: await import('@ladder/rest'),
    creds: await import('@account/credentials'),
    store: await import('@ladder/state/store'),
  }));
type Loaded = Awaited<ReturnType<typeof load>>;

async function arm(m: Loaded) {
  const creds = await m.creds.createOrDeriveL2('direct');
  vault.l2Creds = JSON.stringify({ ...creds, funder: FUNDER, signatureType: 1 });
  return creds.key;
}

/** An order resting at the exchange peer: 10 shares at 0.5. */
function rest(apiKey: string, id: string, extra: { status?: string; matched?: number } = {}) {
  peers.state.account.orders.set(id, {
    order: { tokenId: TOKEN, side: 'BUY', makerAmount: '5000000', takerAmount: '10000000' },
    owner: apiKey,
    ...extra,
  });
}

function cancellation(m: Loaded) {
  const store = m.store.createLadderWindowStore(
    { logDiag: () => {}, matchedNetOfFailed: (_l, _i, x) => x },
    {
      token: TOKEN,
      title: '',
      popup: false,
      opp: '',
      oppLabel: '',
      cond: 'c',
      ev: '',
    },
  );
  const toast = vi.fn();
  const c = m.cancellation.createCancellation({
    store,
    clock: { now: () => Date.now(), set: (r, ms) => setTimeout(r, ms), clear: (h) => clearTimeout(h as number) },
    logDiag: () => {},
    toast,
    texts: () => texts,
    cancelOne: m.wire.cancelOne,
    orderById: m.rest.orderById,
    conferirBook: () => {},
    fetchOpenOrders: () => {},
    requestOrdersRefresh: () => {},
    refreshPositions: () => {},
    visibleOrders: () => [],
    rowOf: (price: number) => price,
  });
  return { c, store, toast };
}

const deletes = () => peers.requests.filter((r) => r.method === 'DELETE' && !r.preflight);
const reads = () => peers.requests.filter((r) => r.method === 'GET' && r.path.startsWith('/data/order/'));

describe('cancelling at the exchange peer, key and credentials armed', () => {
  it.each([
    ['cancelled', {}, null, { ok: true, forma: 'explicita' }, 0],
    ['refused "already matched"', { status: 'MATCHED', matched: 10 }, null, { ok: false, forma: 'explicita' }, 0],
    [
      'silent, then probed CANCELED',
      { status: 'CANCELED' },
      { body: { canceled: [], not_canceled: {} } },
      { ok: true, forma: 'sonda' },
      1,
    ],
    ['silent, then probed LIVE 3 of 10', { matched: 3 }, { body: { canceled: [] } }, { ok: false, forma: 'silencio' }, 1],
    ['the connection dropped: the probe decides', { status: 'CANCELED' }, { drop: true }, { ok: true, forma: 'sonda' }, 1],
  ] as const)('%s', async (_, held, scripted, want, probes) => {
    const m = await load();
    const apiKey = await arm(m);
    const id = oid(1);
    rest(apiKey, id, held);
    if (scripted) peers.queue('clob', 'DELETE', '/order', scripted);
    const { c, toast } = cancellation(m);
    const [v] = await c.cancelOrders([id]);
    expect(v).toMatchObject(want);
    const [del] = deletes();
    expect(del).toMatchObject({ service: 'clob', path: '/order', body: JSON.stringify({ orderID: id }) });
    expect(del.headers.poly_api_key).toBe(apiKey);
    expect(peers.state.account.lastRefusal).toBeNull();
    expect(reads()).toHaveLength(probes);
    if ('matched' in held && held.matched === 3) {
      expect(toast).toHaveBeenCalledWith(expect.objectContaining({ description: texts.sondaCancel.parcial('3', '10') }));
    }
  });

  it('twelve at once: eight read back', async () => {
    const m = await load();
    const apiKey = await arm(m);
    const ids = Array.from({ length: 12 }, (_, i) => oid(i + 1));
    for (const id of ids) rest(apiKey, id);
    peers.queue('clob', 'DELETE', '/order', ...ids.map(() => ({ body: { canceled: [] } })));
    const { c } = cancellation(m);
    await c.cancelOrders(ids);
    expect(deletes()).toHaveLength(12);
    expect(reads()).toHaveLength(8);
  });
});

describe('without credentials', () => {
  it('the vendor DELETE, percent-encoded, no probe, and "Cancelamento não confirmado" for a silent answer', async () => {
    vault.signingKey = null;
    const m = await load();
    peers.queue('central', 'DELETE', '/order/:id', { body: { canceled: [], not_canceled: {} } });
    const { c, toast } = cancellation(m);
    await c.cancelOrders(['a/b?c']);
    expect(deletes()).toMatchObject([{ service: 'central', path: '/order/a%2Fb%3Fc' }]);
    expect(reads()).toHaveLength(0);
    expect(toast).toHaveBeenCalledWith({
      title: texts.sondaCancel.semRespostaTitulo,
      description: texts.sondaCancel.semResposta,
      variant: 'destructive',
    });
  });
});
