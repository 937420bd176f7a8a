import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import {
  knowAccount,
  ladderAccount,
  ladderPair,
  layPair,
  oneLevelBook,
  openLadder,
  startLadderApp,
  untilLive,
  type App,
} from './harness';

// A click order the exchange peer fills, its frames pushed on the user channel
// out of order and twice, while the data peer is stale and then catches up.
const SHOTS = fileURLToPath(new URL('./.artifacts/', import.meta.url));
const ACCOUNT = ladderAccount('fills');
const FUNDER = ACCOUNT.funder;
const CREDS = ACCOUNT.creds;
const PAIR = ladderPair('7');
const { token: TOKEN, cond: COND } = PAIR;

let peers: Peers;
let app: App;
let page: Page;

beforeAll(async () => {
  peers = await startPeers();
  layPair(peers, PAIR, {
    book: oneLevelBook('1200', '800'),
  });
  knowAccount(peers, ACCOUNT);
  app = await startLadderApp(peers, { account: ACCOUNT, viewport: { width: 320, height: 1400 } });
  page = await openLadder(app, 'fills', PAIR, { prefsWindow: 'main', layout: { groupTicks: false } });
  // Warm-up done: the signing context and the clock are in before the first click.
  await untilLive(page, peers, PAIR, { warmUp: true, centreOn: '0.4' });
}, 120_000);

afterAll(async () => {
  await app?.close();
  await peers?.stop();
});

const cell = (price: number, col: string) => page.locator(`.gt-row[data-price="${price}"] [data-col="${col}"]`);
const positionReads = () => peers.find('data', 'GET', '/v2/positions').length;
const userSockets = () => (peers.state.userChannel.byApiKey.get(CREDS.key) ?? []).filter((s) => !s.closed).length;

/** A resting buy of 10 placed by a mouse-down at `price`; its id once the exchange holds it. */
async function placeAt(price: number): Promise<string> {
  const n = peers.state.account.orders.size;
  await cell(price, 'back').dispatchEvent('mousedown', { button: 0 });
  await expect.poll(() => peers.state.account.orders.size, { timeout: 10_000 }).toBe(n + 1);
  await expect.poll(() => cell(price, 'mybets').textContent()).not.toBe('');
  return [...peers.state.account.orders.keys()].at(-1)!;
}

async function dump(): Promise<string> {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], {
    origin: app.url,
  });
  await page.evaluate(() => navigator.clipboard.writeText(''));
  await page.locator('[data-btn="copy"]').click();
  await expect
    .poll(() => page.evaluate(() => navigator.clipboard.readText()), {
      timeout: 10_000,
    })
    .not.toBe('');
  return page.evaluate(() => navigator.clipboard.readText());
}

/** The data of every dump line of `tag`. */
const linesOf = (text: string, tag: string) =>
  text
    .split('\n')
    .filter((l) => l.includes(` ${tag} `))
    .map((l) => JSON.parse(l.slice(l.indexOf(` ${tag} `) + tag.length + 2)) as Record<string, unknown>);

describe('a fill on the user channel', () => {
  it('shows at once, counted once, survives stale positions answers, and its hold ends when the data peer catches up', async () => {
    await expect.poll(userSockets, { timeout: 15_000 }).toBeGreaterThan(0);
    expect(peers.state.userChannel.lastRefusal).toBeNull();

    const id = await placeAt(0.4);
    expect(await cell(0.5, 'pnl').textContent()).toBe('');

    // The exchange fills it; the trade comes before the order event, each twice.
    const f = peers.state.userChannel.fill(id, 10, 0.4, 'trade-fill-1');
    for (const frame of [f.trade('MATCHED'), f.trade('MATCHED'), f.order, [f.order]])
      peers.state.userChannel.push(CREDS.key, frame);
    await expect.poll(() => cell(0.5, 'pnl').textContent(), { timeout: 5_000 }).toBe('1.00');
    await expect.poll(() => cell(0.4, 'mybets').textContent()).toBe('');

    // The data peer still shows nothing: its answers leave the fill shown.
    const before = positionReads();
    await expect.poll(positionReads, { timeout: 30_000, interval: 500 }).toBeGreaterThan(before);
    await new Promise((r) => setTimeout(r, 500));
    expect(await cell(0.5, 'pnl').textContent()).toBe('1.00');

    // Its later statuses only add the hash.
    peers.state.userChannel.push(CREDS.key, f.trade('MINED'));
    peers.state.userChannel.push(CREDS.key, f.trade('CONFIRMED'));

    // The data peer catches up: the next reading shows the fill and the hold ends.
    peers.state.data.positions.set(FUNDER, [{ asset: TOKEN, conditionId: COND, current_size: '10', avgPrice: '0.4' }]);
    const caught = positionReads();
    await expect.poll(positionReads, { timeout: 30_000, interval: 500 }).toBeGreaterThan(caught);
    await expect
      .poll(async () => linesOf(await dump(), 'rest.posicao').at(-1), {
        timeout: 15_000,
        interval: 1_000,
      })
      .toMatchObject({
        lida: { size: 10 },
        promessa: null,
        exibida: { back: 10 },
      });
    expect(await cell(0.5, 'pnl').textContent()).toBe('1.00');
    const text = await dump();
    // One booking: the order event and the repeats found the fill counted.
    expect(linesOf(text, 'ws.order').filter((o) => o.acao === 'apply')).toHaveLength(1);
    // A stale answer was applied while the fill was held, not merely put off.
    expect(linesOf(text, 'rest.posicao').some((l) => l.lida === null && l.promessa !== null)).toBe(true);
    expect(text).not.toContain(CREDS.passphrase);
    await page.screenshot({ path: `${SHOTS}user-channel-fill.png` });
  }, 120_000);

  it('a resting order filled as the maker, in the documented form (no trader_side, no maker side), is booked once', async () => {
    const id = await placeAt(0.39);
    const applied = async () => linesOf(await dump(), 'ws.order').filter((o) => o.acao === 'apply' && o.tipo === 'trade:MATCHED');
    const before = (await applied()).length;
    const f = peers.state.userChannel.fill(id, 10, 0.39, 'trade-maker-1', {
      as: 'maker',
    });
    for (const frame of [f.trade('MATCHED'), f.trade('MATCHED'), f.order, f.trade('MINED')])
      peers.state.userChannel.push(CREDS.key, frame);
    await expect.poll(() => cell(0.39, 'mybets').textContent(), { timeout: 5_000 }).toBe('');
    await expect
      .poll(async () => (await applied()).length, {
        timeout: 10_000,
        interval: 500,
      })
      .toBe(before + 1);
    // The one booking is my order's BUY, not the taker's SELL.
    expect((await applied()).at(-1)).toMatchObject({
      id: id.slice(-6),
      side: 'BUY',
      qtd: 10,
    });
    const text = await dump();
    expect(linesOf(text, 'ws.order').filter((o) => o.id === id.slice(-6) && o.acao === 'apply')).toHaveLength(1);
    expect(linesOf(text, 'trade.descartado')).toEqual([]);
  }, 60_000);

  it('a LIVE event of an order whose cancellation was not found brings one more cancellation', async () => {
    const id = await placeAt(0.38);
    const deletes = () => peers.find('clob', 'DELETE', '/order').length;
    const before = deletes();
    peers.queue('clob', 'DELETE', '/order', {
      body: { canceled: [], not_canceled: { [id]: 'order not found' } },
    });
    await cell(0.38, 'mybets').click();
    await expect.poll(deletes, { timeout: 10_000 }).toBe(before + 1);
    // Once the read-back of the refusal is done, the exchange only now reports the order placed:
    // the window cancels it again, once.
    await expect
      .poll(async () => (await dump()).includes(' cancel.sonda '), {
        timeout: 10_000,
        interval: 500,
      })
      .toBe(true);
    const f = peers.state.userChannel.fill(id, 0, 0.38, 'unused');
    peers.state.userChannel.push(CREDS.key, {
      ...(f.order as object),
      status: 'LIVE',
      type: 'PLACEMENT',
    });
    await expect.poll(deletes, { timeout: 10_000 }).toBe(before + 2);
    await expect.poll(() => peers.state.account.orders.get(id)?.status).toBe('CANCELED');
    await new Promise((r) => setTimeout(r, 1_000));
    expect(deletes()).toBe(before + 2);
  }, 60_000);
});

describe('open orders failing to read', () => {
  const reads = () => peers.find('clob', 'GET', '/data/orders').length;
  const told = () => page.getByText('Erro ao buscar ordens').count();

  it('tell nobody after a poll, and tell the trader after a cancellation that failed', async () => {
    // A poll (or any silent reading) that fails says nothing.
    const before = reads();
    peers.queue('clob', 'GET', '/data/orders', {
      status: 500,
      body: { error: 'down' },
    });
    await expect.poll(reads, { timeout: 20_000, interval: 200 }).toBeGreaterThan(before);
    await new Promise((r) => setTimeout(r, 500));
    expect(await told()).toBe(0);

    // A resting order whose cancellation fails: the reading that follows is not silent.
    await placeAt(0.37);
    peers.queue('clob', 'DELETE', '/order', {
      status: 500,
      body: { error: 'busy' },
    });
    peers.queue(
      'clob',
      'GET',
      '/data/orders',
      ...Array.from({ length: 3 }, () => ({
        status: 500,
        body: { error: 'down' },
      })),
    );
    await cell(0.37, 'mybets').click();
    await expect.poll(told, { timeout: 10_000, interval: 100 }).toBe(1);
    await page.screenshot({ path: `${SHOTS}user-channel-orders-error.png` });
  }, 60_000);

  it('a 2xx answer that is no orders page keeps the shown list and tells the trader', async () => {
    await placeAt(0.36);
    await placeAt(0.35);
    const summary = () => page.locator('[data-panel="orders"] .gt-panel-hdr').first().textContent();
    // The list as the exchange holds it: every order of the window that still rests.
    const resting = [...peers.state.account.orders.values()].filter((o) => (o.status ?? 'LIVE') === 'LIVE').length;
    await expect.poll(summary, { timeout: 20_000 }).toMatch(`Orders · ${resting} unmatched`);
    const shown = await summary();
    await expect.poll(told, { timeout: 20_000, interval: 200 }).toBe(0);
    // From now on every read is answered 200 with what is no orders page, by turns.
    let n = 0;
    peers.override('clob', 'GET', '/data/orders', () => ({ body: n++ % 2 ? { orders: [] } : '<html>ok</html>' }));
    peers.queue('clob', 'DELETE', '/order', { status: 500, body: { error: 'busy' } });
    await cell(0.35, 'mybets').click();
    await expect.poll(told, { timeout: 10_000, interval: 100 }).toBeGreaterThan(0);
    expect(await summary()).toBe(shown);
    expect(await cell(0.36, 'mybets').textContent()).toContain('10');
    await page.screenshot({ path: `${SHOTS}user-channel-orders-garbage.png` });
  }, 60_000);
});
