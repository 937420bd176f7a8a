import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { WebSocket as NodeWebSocket } from 'ws';
import { startPeers, type Peers } from '@peers/peers';
import { diagData, loadAgainstPeers } from '@peers/clientModules';
import { marketTradesRoute } from '@peers/routes/trades';
import type { BookSocket } from '@market/bookStore/store';

vi.setConfig({ testTimeout: 30_000 });

// The history, the store's keeper and the opposite socket against the
// loopback data API, central and market channel.
const COND = `0x${'c1'.repeat(32)}`;
const A = '101';
const B = '202';

let peers: Peers;
beforeAll(async () => {
  peers = await startPeers();
});
afterAll(() => peers.stop());
beforeEach(() => {
  localStorage.clear();
  peers.reset();
  // The market-wide list, over any account list on the same path.
  peers.override('data', 'GET', '/v2/trades', marketTradesRoute.handle);
  peers.state.trades.clear();
  peers.state.market.setBook(A, { bids: [{ price: '0.4', size: '10' }], asks: [{ price: '0.42', size: '7' }] });
  peers.state.market.setBook(B, { bids: [{ price: '0.58', size: '7' }], asks: [{ price: '0.6', size: '10' }] });
});
afterEach(() => vi.unstubAllEnvs());

const nodeSocket = (url: string): BookSocket => new NodeWebSocket(url);

const load = () =>
  loadAgainstPeers(peers, async () => ({
    ...(await import('@market/volume')),
    ...(await import('@market/bookStore')),
    ...(await import('@app/diag')),
  }));

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

describe('trade history', () => {
  it('pages the data API with the condition, takers only and the page size, newest first', async () => {
    for (let i = 0; i < 1_500; i++) peers.state.trades.add(COND, i % 2 ? A : B, 0.5, 1, 1_700_000_000 + i);
    peers.state.trades.add(`0x${'ee'.repeat(32)}`, A, 0.5, 1);
    const m = await load();
    const rows = await m.loadTradeHistory(COND);
    expect(rows).toHaveLength(1_500);
    expect(rows![0]).toEqual({ asset: A, price: 0.5, size: 1, timestamp: 1_700_001_499 });
    const asked = peers.find('data', 'GET', '/v2/trades').map((r) => r.query);
    expect(asked).toEqual([
      { condition: COND, taker_only: 'true', limit: '1000' },
      { condition: COND, taker_only: 'true', limit: '1000', cursor: '1000' },
    ]);
  });

  it('asks central on the indirect route, its rows read by token id, and a single page of 1,000', async () => {
    localStorage.setItem('velatrix_dados', 'servidor');
    peers.state.trades.add(COND, B, 0.3, 2, 1_700_000_000);
    const m = await load();
    expect(await m.loadTradeHistory(COND)).toEqual([{ asset: B, price: 0.3, size: 2, timestamp: 1_700_000_000 }]);
    await m.loadTradeHistory(COND, 1);
    await m.loadTradeHistory(COND, 99);
    expect(peers.find('central', 'GET', '/data/trades').map((r) => r.query.limit)).toEqual(['20000', '1000', '20000']);
  });

  it("fails with the data API's status, and logs a history cut at 20 pages", async () => {
    const m = await load();
    peers.queue('data', 'GET', '/v2/trades', { status: 503, body: { error: 'down' } });
    expect(await m.loadTradeHistory(COND)).toBeNull();
    peers.override('data', 'GET', '/v2/trades', () => ({
      body: { data: [{ asset: A, price: '0.5', size: '1', timestamp: 1 }], pagination: { next_cursor: 'more' } },
    }));
    expect(await m.loadTradeHistory(COND)).toHaveLength(20);
    expect(await m.loadTradeHistory('')).toBeNull();
    const dump = m.buildDiagnosticsDump();
    expect(diagData(dump, 'volume.historico.falhou')).toEqual([{ modo: 'direct', motivo: 'data-api 503' }]);
    expect(diagData(dump, 'volume.historico.cortado')).toEqual([{ linhas: 20 }]);
  });
});

describe('a data-API answer the history cannot read', () => {
  it.each([
    ['a page that is not JSON', { body: '<html>busy</html>' }, /JSON/],
    ['an answer that never comes', { drop: true }, /./],
  ])('%s fails the load with its reason', async (_case, answer, motivo) => {
    const m = await load();
    peers.queue('data', 'GET', '/v2/trades', answer);
    expect(await m.loadTradeHistory(COND)).toBeNull();
    const [logged] = diagData(m.buildDiagnosticsDump(), 'volume.historico.falhou') as { motivo: string }[];
    expect(logged.motivo).toMatch(motivo);
  });
});

describe("the store's volume on a live stream", () => {
  it("ends with the peer's trades counted once across a history load", async () => {
    const m = await load();
    m.configureBookStore({
      openSocket: (url) => nodeSocket(url),
      bookSnapshot: async (token) => (await fetch(`${peers.url('clob')}/book?token_id=${token}`)).json(),
    });
    const store = m.useBookStore;
    store.getState().connect(A);
    const opposite = m.oppositeVolumeSocket(B, (t) => store.getState().somarVolumeOposto(t.preco, t.size), {
      open: (url) => nodeSocket(url),
    });
    await peers.until(
      () => store.getState().bookStatus === 'live' && peers.openSockets('clobWs').filter((s) => s.tokens.size > 0).length === 2,
    );

    const trade = (token: string, price: string, size: number) => {
      peers.state.trades.add(COND, token, Number(price), size);
      peers.state.market.pushTrade(token, { price, size: String(size), side: 'BUY' });
    };
    const volumeOf = () => [...store.getState().volumeByPrice.values()].reduce((a, b) => a + b, 0);
    trade(A, '0.41', 3);
    trade(B, '0.59', 2);
    peers.state.trades.add(COND, A, 0.45, 4, Math.floor(Date.now() / 1000) - 600);
    await peers.until(() => volumeOf() === 5, 5_000, 'trades before the load');
    // The trades sent while the answer is on its way fall in a later second than the newest history row.
    peers.state.trades.delayMs = 1_500;
    await sleep(1_000 - (Date.now() % 1_000) + 20);
    store.getState().carregarVolumeHistorico(COND, B);
    await peers.until(() => peers.find('data', 'GET', '/v2/trades').length === 1);
    trade(A, '0.42', 5);
    trade(B, '0.6', 1);
    await peers.until(() => diagData(m.buildDiagnosticsDump(), 'volume.historico').length === 1, 10_000, 'the load');
    trade(A, '0.41', 6);
    trade(B, '0.58', 7);
    await peers.until(() => volumeOf() === 28, 5_000, 'trades after the load');

    const truth = new Map<number, number>();
    for (const r of peers.state.trades.rows) {
      const p = Math.round((r.asset === A ? r.price : 1 - r.price) * 100) / 100;
      truth.set(p, (truth.get(p) ?? 0) + r.size);
    }
    expect(Object.fromEntries(store.getState().volumeByPrice)).toEqual(Object.fromEntries(truth));
    expect(diagData(m.buildDiagnosticsDump(), 'volume.historico')[0]).toMatchObject({
      negocios: 3,
      usados: 3,
      vivoMantido: 2,
      vivoJaNaFoto: 0,
    });
    opposite.fechar();
    store.getState().disconnect();
    expect(JSON.parse(localStorage.getItem(`velatrix_vol_${A}`)!).v).toHaveLength(truth.size);
  });
});

describe('the opposite socket', () => {
  it("subscribes, pings, turns trades into this token's prices, retries after a close and stops on fechar", async () => {
    const m = await load();
    const trades: unknown[] = [];
    const earlier = new Set(peers.sockets);
    const s = m.oppositeVolumeSocket(B, (t) => trades.push(t), {
      open: (url) => nodeSocket(url),
      keepAliveMs: 100,
      retryMs: [50, 100, 150, 200],
    });
    const first = await peers.waitForSocket((x) => !earlier.has(x) && x.service === 'clobWs' && x.tokens.has(B));
    await peers.until(() => first.received.includes('PING'));
    expect(first.received[0]).toBe(JSON.stringify({ assets_ids: [B], type: 'market' }));
    peers.state.market.pushTrade(B, { price: '0.4', size: '3', side: 'SELL' });
    peers.state.market.pushTrade(A, { price: '0.4', size: '9', side: 'SELL' });
    await peers.until(() => trades.length === 1);
    expect(trades).toEqual([{ preco: 0.6, size: 3 }]);

    first.drop();
    const second = await peers.waitForSocket((x) => !earlier.has(x) && x !== first && x.service === 'clobWs' && x.tokens.has(B));
    s.fechar();
    await peers.until(() => second.closed);
    const sockets = peers.sockets.length;
    await sleep(400);
    expect(peers.sockets.length).toBe(sockets);
    const dump = m.buildDiagnosticsDump();
    expect(diagData(dump, 'vol.oposto.aberto')).toEqual([
      { token: B, transporte: 'direto' },
      { token: B, transporte: 'direto' },
    ]);
    expect(diagData(dump, 'vol.oposto')).toEqual([{ preco: 0.6, size: 3 }]);
  });

  it("sends nothing on the indirect route and reads the events of central's socket", async () => {
    localStorage.setItem('velatrix_dados', 'servidor');
    const m = await load();
    const trades: unknown[] = [];
    const earlier = new Set(peers.sockets);
    const s = m.oppositeVolumeSocket(B, (t) => trades.push(t), { open: (url) => nodeSocket(url), keepAliveMs: 50 });
    const sock = await peers.waitForSocket((x) => !earlier.has(x) && x.service === 'central');
    await sleep(50);
    peers.state.market.pushTrade(B, { price: '0.25', size: '4', side: 'BUY' });
    peers.state.market.pushTrade(B, { price: '0.3', size: '2', side: 'SELL' }, 'last_trade_price');
    peers.state.market.pushTrade(B, { price: '0.35', size: '1', side: 'SELL' }, 'price_update');
    await peers.until(() => trades.length === 3);
    await sleep(150);
    expect(trades).toEqual([
      { preco: 0.75, size: 4 },
      { preco: 0.7, size: 2 },
      { preco: 0.65, size: 1 },
    ]);
    expect(sock.received).toEqual([]);
    s.fechar();
    expect(m.oppositeVolumeSocket('', () => {}).fechar()).toBeUndefined();
  });
});
