import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import {
  ladderAccount,
  ladderPair,
  layPair,
  oneLevelBook,
  openLadder,
  startLadderApp,
  storeLadderPrefs,
  type App,
} from './harness';

// A popup ladder window of the built interface against the loopback peers,
// with a key and credentials (a Safe funder) remembered in the vault.
const ACCOUNT = ladderAccount('window', { creds: { key: 'k', passphrase: 'p' } });
const FUNDER = ACCOUNT.funder;
const PAIR = ladderPair('5');
const { token: TOKEN, opp: OPP, cond: COND, title: TITLE } = PAIR;

let peers: Peers;
let app: App;
let page: Page;

beforeAll(async () => {
  peers = await startPeers();
  layPair(peers, PAIR, {
    market: { fd: { r: 0.02, e: 1, to: true } },
    book: oneLevelBook('100', '100'),
  });
  peers.state.central.nicknames.set(FUNDER.toLowerCase(), 'trader');
  app = await startLadderApp(peers, { account: ACCOUNT });
  await app.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: app.url });
  // The settings window stays open: the tests below store further preferences from it.
  await storeLadderPrefs(app, 'main', { session: { pinned: true } }, true);
  page = await openLadder(app, 'ladder-e2e', PAIR, { waitForRows: false });
}, 120_000);

afterAll(async () => {
  await app?.close();
  await peers?.stop();
});

const clobGets = (path: string) => peers.find('clob', 'GET', path).length;

describe('a popup ladder window', () => {
  it('connects its book and warms up signing once per token, reading the fee and the versions', async () => {
    await peers.waitForSocket((s) => s.path === '/ws/market' && s.tokens.has(TOKEN));
    await expect
      .poll(() => app.shell.calls.some((c) => c.name === 'book_foto' && c.args.token === TOKEN), { timeout: 10_000 })
      .toBe(true);
    await expect.poll(() => clobGets(`/markets-by-token/${OPP}`), { timeout: 10_000 }).toBe(1);
    await expect.poll(() => clobGets(`/clob-markets/${COND}`), { timeout: 10_000 }).toBe(3);
    expect([clobGets(`/markets-by-token/${TOKEN}`), clobGets(`/markets-by-token/${OPP}`)]).toEqual([1, 1]);
    expect(clobGets('/time')).toBeGreaterThanOrEqual(1);
    // The fee read comes before the version lookups, each of which follows its token's market lookup.
    const order = peers.requests.filter((r) => r.service === 'clob' && !r.preflight).map((r) => r.path);
    const firstFee = order.indexOf(`/clob-markets/${COND}`);
    const lookups = order.map((p, i) => (p.startsWith('/markets-by-token/') ? i : -1)).filter((i) => i >= 0);
    expect(firstFee).toBeLessThan(Math.min(...lookups));
    const versionReads = order
      .map((p, i) => (p === `/clob-markets/${COND}` ? i : -1))
      .filter((i) => i >= 0)
      .slice(1);
    versionReads.forEach((at, k) => expect(at).toBeGreaterThan(lookups[k]));
  });

  it('reads the account from the vault (no discovery) and the nickname from the vendor', async () => {
    await expect
      .poll(() => peers.requests.some((r) => r.service === 'central' && r.path.endsWith(`/nickname/${FUNDER}`)), {
        timeout: 10_000,
      })
      .toBe(true);
    expect(peers.find('gamma', 'GET', '/public-profile')).toEqual([]);
    // The only activity read is the market's own, by the positions reading; none looks the account up.
    expect(peers.find('data', 'GET', '/v2/activity').filter((r) => r.query.condition !== COND)).toEqual([]);
  });

  it('sets its title, minimum width and the stored pin through the shell', async () => {
    const names = () => app.shell.calls.filter((c) => c.label === 'ladder-e2e').map((c) => c.name);
    await expect.poll(() => names().includes('shell:window.set_always_on_top'), { timeout: 10_000 }).toBe(true);
    const calls = app.shell.calls.filter((c) => c.label === 'ladder-e2e');
    expect(calls.find((c) => c.name === 'shell:window.set_title')?.args).toMatchObject({ title: TITLE });
    expect(calls.find((c) => c.name === 'shell:window.set_min_size')?.args.width).toBeGreaterThanOrEqual(150);
    expect(calls.find((c) => c.name === 'shell:window.set_always_on_top')?.args).toMatchObject({ onTop: true });
  });

  it('hiding a column in another window lowers the minimum width', async () => {
    const widths = () =>
      app.shell.calls
        .filter((c) => c.label === 'ladder-e2e' && c.name === 'shell:window.set_min_size')
        .map((c) => Number(c.args.width));
    const before = widths().at(-1)!;
    const main = app.context.pages().find((p) => p !== page)!;
    await main.evaluate(() => localStorage.setItem('velatrix_ladder_layout', JSON.stringify({ hidden: ['trend', 'pnl'] })));
    expect(before).toBeGreaterThan(150);
    // The shell's own floor for a ladder window is 150.
    await expect.poll(() => widths().at(-1), { timeout: 10_000 }).toBe(Math.max(150, before - 18 - 24));
  });

  it('Ctrl+Shift+D copies the dump with the label, the warm-up and the context record', async () => {
    await expect.poll(() => page.evaluate(() => document.title), { timeout: 5_000 }).toBe(TITLE);
    await page.keyboard.press('Control+Shift+D');
    let dump = '';
    await expect
      .poll(async () => (dump = await page.evaluate(() => navigator.clipboard.readText())), { timeout: 10_000 })
      .toContain('# diagnóstico da ladder');
    const [header, , context] = dump.split('\n');
    expect(header).toContain(`${FUNDER.slice(0, 6)}…${FUNDER.slice(-4)} trader`);
    expect(dump).toMatch(/assinatura\.aquecida .*"tokens":2.*"contextos":2/);
    expect(JSON.parse(context.slice(2))).toMatchObject({
      carteira: 'metamask-safe',
      mercado: COND.slice(-6),
      transporte: 'direct',
      // The user channel runs while the book is connected.
      ws: expect.stringMatching(/^(connecting|live)$/),
      grade: { tick: 0.01, linhas: 99, agrupado: false },
    });
    await page.screenshot({ path: join(process.env.VELATRIX_SHOTS ?? tmpdir(), 'ladder-window.png') });
  });
});
