import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { privateKeyToAccount } from '@account/testing/evm';
import { funderCandidates } from '@account/funders';
import { startPeers, type Peers } from '@peers/peers';
import { emptyWallet } from '@peers/routes/relayer';
import { layPair, openLadder, recordShownTexts, shown, startLadderApp, type App } from './harness';

// Merges and version-2 approvals of a deposit-wallet account through the
// loopback relay, which verifies every batch it is sent.
const SHOTS = fileURLToPath(new URL('./.artifacts/', import.meta.url));
const KEY = '0x5de4111afa1a4b94908f83103eb1f1706367c2e68ca870fc3fb9a804cdab365a';
const SIGNER = privateKeyToAccount(KEY).address;
const DEPOSIT = funderCandidates(SIGNER)[3].address;
const PROXY = funderCandidates(SIGNER)[1].address;
const creds = (funder: string, signatureType: number) =>
  JSON.stringify({
    key: 'k',
    secret: 'c2VjcmV0',
    passphrase: 'p',
    funder,
    signatureType,
  });

interface Pair {
  token: string;
  opp: string;
  cond: string;
  v?: string;
}
const V1: Pair = {
  token: '61111111111111111111',
  opp: '61111111111111111112',
  cond: `0x${'61'.repeat(32)}`,
};
const AUTO: Pair = {
  token: '62222222222222222221',
  opp: '62222222222222222222',
  cond: `0x${'62'.repeat(32)}`,
};
const V2: Pair = {
  token: '63333333333333333331',
  opp: '63333333333333333332',
  cond: `0x${'63'.repeat(31)}00`,
  v: 'v2',
};

let peers: Peers;

function holdPairs(pair: Pair, shares: number, wallet = DEPOSIT) {
  const rows = peers.state.data.positions.get(wallet) ?? [];
  const others = rows.filter((r) => r.asset !== pair.token && r.asset !== pair.opp);
  const mine =
    shares > 0
      ? [pair.token, pair.opp].map((asset) => ({
          asset,
          conditionId: pair.cond,
          current_size: String(shares),
          avgPrice: '0.5',
        }))
      : [];
  peers.state.data.positions.set(wallet, [...others, ...mine]);
}

beforeAll(async () => {
  peers = await startPeers();
  for (const p of [V1, AUTO, V2])
    layPair(peers, p, {
      market: { v: p.v },
      book: {
        bids: [{ price: '0.48', size: '100' }],
        asks: [{ price: '0.52', size: '100' }],
        tick_size: '0.01',
        last_trade_price: '0.5',
      },
    });
}, 60_000);

afterAll(async () => {
  await peers?.stop();
});

const ladder = (app: App, label: string, pair: Pair, layout: Record<string, unknown>): Promise<Page> =>
  openLadder(app, label, { ...pair, title: 'Copa — Final · Brasil' }, { layout: { groupTicks: false, ...layout } });

/**
 * The test probe: the selection header draws the merge and approval buttons
 * from the view's merge group; until it lands the test reads and presses them
 * on that group itself, found in React's current tree.
 */
function viewCall(page: Page, press: 'onJuntarPares' | 'onLiberarV2' | null) {
  return page.evaluate((press) => {
    const container = document.getElementById('root') as unknown as Record<string, { stateNode: { current: unknown } }>;
    const key = Object.keys(container).find((k) => k.startsWith('__reactContainer$'))!;
    type Fiber = {
      memoizedProps?: { view?: { merge?: Record<string, unknown> } };
      child?: Fiber;
      sibling?: Fiber;
    };
    const stack: Fiber[] = [container[key].stateNode.current as Fiber];
    while (stack.length) {
      const f = stack.pop()!;
      const v = f.memoizedProps?.view?.merge;
      if (v && 'paresLivres' in v) {
        if (press) (v[press] as (() => void) | undefined)?.();
        return {
          paresLivres: v.paresLivres as number,
          juntando: v.juntando as boolean,
          liberar: typeof v.onLiberarV2 === 'function',
          liberandoV2: v.liberandoV2 as boolean,
        };
      }
      if (f.sibling) stack.push(f.sibling);
      if (f.child) stack.push(f.child);
    }
    return null;
  }, press);
}
const readView = (page: Page) => viewCall(page, null);

const submits = () => peers.state.relayer.submits;
const relayGets = (prefix: string) => peers.find('central', 'GET').filter((r) => r.path.startsWith(prefix));
const posts = () => peers.find('central', 'POST', '/relayer/submit').length;
const accepted = () => submits().filter((s) => s.refused === null);

describe('a deposit-wallet account', () => {
  let app: App;
  beforeAll(async () => {
    app = await startLadderApp(peers, {
      remembered: { 'signing-key': KEY, 'l2-creds': creds(DEPOSIT, 3) },
      viewport: { width: 360, height: 900 },
    });
    await app.context.addInitScript(recordShownTexts);
  }, 120_000);
  afterAll(async () => {
    await app?.close();
  });
  beforeEach(() => {
    peers.state.relayer.wallets.set(DEPOSIT.toLowerCase(), emptyWallet({ nonce: 5, pares: 20_000_000, aprovado: false }));
    peers.state.relayer.mergePrepOverride = null;
    peers.state.relayer.submits.length = 0;
    peers.state.relayer.onMerged = null;
  });

  it('merges 12.34 free pairs by hand: a verified batch, its states, the notification and three position readings', async () => {
    holdPairs(V1, 12.34);
    peers.state.relayer.onMerged = () => holdPairs(V1, 0);
    const page = await ladder(app, 'manual', V1, { juntarAutomatico: false });
    await expect
      .poll(async () => (await readView(page))?.paresLivres, {
        timeout: 20_000,
      })
      .toBe(12.34);
    const before = peers.find('data', 'GET', '/v2/positions').length;
    await viewCall(page, 'onJuntarPares');
    await expect
      .poll(() => shown(page, '12.34 pares juntados — $12.34 de volta ao saldo'), { timeout: 20_000 })
      .toBeGreaterThan(0);
    expect(accepted()).toHaveLength(1);
    expect(submits()[0].body).toMatchObject({
      metadata: 'Juntar 12.34 pares',
      nonce: 5,
      from: SIGNER,
    });
    await page.screenshot({ path: `${SHOTS}merge-manual.png` });
    await expect.poll(async () => (await readView(page))?.paresLivres, { timeout: 20_000 }).toBe(0);
    // The positions are read again 2, 6 and 15 s after the merge, timed from the relay's confirming answer.
    const confirmedAt = relayGets('/relayer/tx/').at(-1)!.at;
    const readsAfter = () =>
      peers
        .find('data', 'GET', '/v2/positions')
        .slice(before)
        .map((r) => r.at - confirmedAt);
    const near = (at: number) => readsAfter().some((t) => Math.abs(t - at) < 1_000);
    await expect.poll(() => near(15_000), { timeout: 30_000, interval: 500 }).toBe(true);
    for (const at of [2_000, 6_000]) expect({ at, near: near(at), reads: readsAfter() }).toMatchObject({ at, near: true });
  }, 90_000);

  it('merges by itself once the pairs grow to 4 and stay for three ticks', async () => {
    holdPairs(AUTO, 0);
    const page = await ladder(app, 'auto', AUTO, { juntarAutomatico: true });
    holdPairs(AUTO, 4);
    peers.state.relayer.onMerged = () => holdPairs(AUTO, 0);
    // The free pairs are not offered as a button while the automatic merge takes them.
    await expect.poll(() => accepted().length, { timeout: 60_000, interval: 500 }).toBe(1);
    expect(submits()[0].body).toMatchObject({ metadata: 'Juntar 4 pares' });
    await expect.poll(() => shown(page, '$4.00 de pares voltou pro saldo'), { timeout: 20_000 }).toBeGreaterThan(0);
    await new Promise((r) => setTimeout(r, 8_000));
    expect(submits()).toHaveLength(1);
  }, 120_000);

  it.each<[string, Record<string, unknown>]>([
    ['spender', { adapter: '0x9999999999999999999999999999999999999999' }],
    ['factory', { factory: '0x9999999999999999999999999999999999999999' }],
    ['chain', { chainId: 1 }],
    ['collateral', { collateral: '0x9999999999999999999999999999999999999999' }],
  ])(
    'a prep with a foreign %s sends nothing and says the batch was refused',
    async (name, override) => {
      holdPairs(V1, 3);
      peers.state.relayer.mergePrepOverride = override;
      const page = await ladder(app, `foreign-${name}`, V1, {
        juntarAutomatico: false,
      });
      await expect
        .poll(async () => (await readView(page))?.paresLivres, {
          timeout: 20_000,
        })
        .toBe(3);
      const prepsBefore = relayGets('/relayer/merge-prep').length;
      const postsBefore = posts();
      await viewCall(page, 'onJuntarPares');
      await expect.poll(() => shown(page, 'Lote recusado:'), { timeout: 20_000 }).toBeGreaterThan(0);
      expect(await shown(page, 'Não deu pra juntar os pares')).toBeGreaterThan(0);
      expect(relayGets('/relayer/merge-prep').length).toBe(prepsBefore + 1);
      expect(posts()).toBe(postsBefore);
      if (name === 'spender') await page.screenshot({ path: `${SHOTS}merge-refused.png` });
    },
    60_000,
  );

  it('grants the two missing version-2 approvals in one batch, then offers no button', async () => {
    peers.state.relayer.wallets.set(
      DEPOSIT.toLowerCase(),
      emptyWallet({
        nonce: 2,
        colateralAprovado: false,
        posicoesAprovado: false,
      }),
    );
    const page = await ladder(app, 'v2-approve', V2, {
      juntarAutomatico: false,
    });
    await expect.poll(async () => (await readView(page))?.liberar, { timeout: 20_000 }).toBe(true);
    await viewCall(page, 'onLiberarV2');
    await expect.poll(() => shown(page, 'Carteira liberada pros mercados novos'), { timeout: 20_000 }).toBeGreaterThan(0);
    expect(accepted()).toHaveLength(1);
    const calls = (submits()[0].body.depositWalletParams as { calls: unknown[] }).calls;
    expect(calls).toHaveLength(2);
    expect(submits()[0].body).toMatchObject({
      metadata: 'Liberar mercados V2',
      nonce: 2,
    });
    expect((await readView(page))?.liberar).toBe(false);
  }, 60_000);

  it('asks nothing of the version-2 relay for a "v1" token', async () => {
    const before = relayGets('/relayer/v2-prep').length;
    const page = await ladder(app, 'v1-only', V1, { juntarAutomatico: false });
    await expect.poll(() => peers.find('clob', 'GET').length, { timeout: 10_000 }).toBeGreaterThan(0);
    await new Promise((r) => setTimeout(r, 3_000));
    expect((await readView(page))?.liberar).toBe(false);
    expect(relayGets('/relayer/v2-prep').length).toBe(before);
  }, 30_000);
});

describe('a proxy-wallet account', () => {
  let app: App;
  beforeAll(async () => {
    peers.state.relayer.wallets.set(PROXY.toLowerCase(), emptyWallet({ colateralAprovado: false, posicoesAprovado: false }));
    app = await startLadderApp(peers, {
      remembered: { 'signing-key': KEY, 'l2-creds': creds(PROXY, 1) },
      viewport: { width: 360, height: 900 },
    });
    await app.context.addInitScript(recordShownTexts);
  }, 120_000);
  afterAll(async () => {
    await app?.close();
  });

  it('is told once per token change to approve on the web site, and offered no button', async () => {
    const postsBefore = posts();
    const page = await ladder(app, 'proxy-v2', V2, { juntarAutomatico: false });
    const site = 'Aceite o aviso de aprovação em polymarket.com e reabra esta ladder';
    await expect.poll(() => shown(page, site), { timeout: 20_000 }).toBeGreaterThan(0);
    // Told once: nothing more of it comes, while the same token stays.
    const first = await shown(page, site);
    await new Promise((r) => setTimeout(r, 3_000));
    expect(await shown(page, site)).toBe(first);
    const view = await readView(page);
    expect(view).toMatchObject({ liberar: false, paresLivres: 0 });
    await page.screenshot({ path: `${SHOTS}merge-v2-site.png` });
    expect(posts()).toBe(postsBefore);
  }, 60_000);
});
