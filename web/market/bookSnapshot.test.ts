import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startPeers, type Peers } from '@peers/peers';
import { loadAgainstPeers } from '@peers/clientModules';
import { bookFotoDouble } from '@peers/bookFotoDouble';
import { bookFotoFailure } from './bookSnapshot';

describe('a book_foto refusal', () => {
  it.each([
    ['404|Not found', { status: 404, motivo: 'Not found' }],
    ['503|a|b', { status: 503, motivo: 'a|b' }],
    ['|404', { status: 0, motivo: '|404' }],
    ['no bar at all', { status: 0, motivo: 'no bar at all' }],
    ['abc|x', { status: 0, motivo: 'x' }],
    [new Error('400|token inválido'), { status: 400, motivo: 'token inválido' }],
    [new SyntaxError('Unexpected end of JSON input'), { status: 0, motivo: 'Unexpected end of JSON input' }],
  ])('%j reads as %j', (err, failure) => {
    expect(bookFotoFailure(err)).toEqual(failure);
  });
});

describe('bookSnapshot against the peers', () => {
  let peers: Peers;
  const TOKEN = '1234567890';
  beforeAll(async () => {
    peers = await startPeers();
  });
  afterAll(() => peers.stop());
  beforeEach(() => {
    localStorage.clear();
    peers.reset();
    peers.state.market.setBook(TOKEN, {
      bids: [{ price: '0.4', size: '10' }],
      asks: [{ price: '0.42', size: '7' }],
      tick_size: '0.001',
      last_trade_price: '0.41',
    });
    window.__velatrixShell = {
      label: 'main',
      invoke: (name, args) =>
        name === 'book_foto' ? bookFotoDouble(peers.url('clob'), args?.token) : Promise.reject(`Command ${name} not found`),
      listen: () => () => {},
    };
  });
  afterEach(() => {
    delete window.__velatrixShell;
    vi.unstubAllEnvs();
  });

  const load = () => loadAgainstPeers(peers, () => import('@market/bookSnapshot'));

  it("goes through book_foto on the direct route and keeps the exchange's time", async () => {
    const m = await load();
    const snap = await m.bookSnapshot(TOKEN, true);
    expect(snap).toEqual({
      bids: [{ price: '0.4', size: '10' }],
      asks: [{ price: '0.42', size: '7' }],
      last_trade_price: '0.41',
      tick_size: '0.001',
      timestamp: peers.state.market.books.get(TOKEN)!.timestamp,
    });
    const [req] = peers.find('clob', 'GET', '/book');
    expect(req.query).toEqual({ token_id: TOKEN });
  });

  it.each<[string, string | undefined, string | null]>([
    ['a version-2 market', 'v2', 'v2'],
    ['an older market', undefined, null],
  ])("tells signing the version of %s that the exchange's book answer names", async (_case, v, told) => {
    const cond = `0x${'cd'.repeat(32)}`;
    peers.state.account.markets.set(TOKEN, { neg_risk: false, tick: '0.001', condition_id: cond, v });
    const m = await loadAgainstPeers(peers, async () => ({
      book: await import('@market/bookSnapshot'),
      hints: await import('@account/marketVersionHints'),
    }));
    const snap = await m.book.bookSnapshot(TOKEN);
    expect(snap.version).toBe(v);
    expect(m.hints.hintedVersion(TOKEN)).toBe(told);
    // The other token of the market, by its condition id.
    expect(m.hints.hintedVersion('55', cond)).toBe(told);
    peers.state.account.markets.delete(TOKEN);
  });

  it.each([
    ['a bad token', '12a', { status: 400, message: 'token inválido' }, 0],
    ['an unknown token', '999', { status: 404, message: '{"error":"No orderbook exists for the requested token id"}' }, 1],
  ])('fails with HttpError on %s', async (_, token, expected, asked) => {
    const m = await load();
    const err = await m.bookSnapshot(token).catch((e: unknown) => e);
    expect(err).toBeInstanceOf(m.HttpError);
    expect(err).toMatchObject(expected);
    expect(peers.find('clob', 'GET', '/book')).toHaveLength(asked);
  });

  it('fails with status 0 on a 2xx answer that is not JSON, and on an empty 204', async () => {
    peers.queue('clob', 'GET', '/book', { body: 'not json' }, { status: 204 });
    const m = await load();
    for (let i = 0; i < 2; i++) {
      const err = await m.bookSnapshot(TOKEN).catch((e: unknown) => e);
      expect(err).toMatchObject({ name: 'HttpError', status: 0 });
    }
  });

  it('cuts an error body to 200 characters and keeps its bars', async () => {
    const body = `a|b${'x'.repeat(247)}`;
    peers.queue('clob', 'GET', '/book', { status: 404, body });
    const m = await load();
    await expect(m.bookFoto(TOKEN)).rejects.toEqual({ status: 404, motivo: body.slice(0, 200) });
  });

  it('asks the server in force on the indirect route, "fresca" only when fresh', async () => {
    localStorage.setItem('velatrix_dados', 'servidor');
    localStorage.setItem('velatrix_servidor', JSON.stringify({ nome: 's', api: peers.centralApi('s'), fixo: true, em: 1 }));
    const m = await load();
    expect(await m.bookSnapshot(TOKEN)).toEqual({
      bids: [{ price: '0.4', size: '10' }],
      asks: [{ price: '0.42', size: '7' }],
      last_trade_price: '0.41',
      tick_size: '0.001',
    });
    await m.bookSnapshot(TOKEN, true);
    expect(peers.find('central', 'GET', `/order/book/${TOKEN}`).map((r) => [r.server, r.query])).toEqual([
      ['s', {}],
      ['s', { fresca: '1' }],
    ]);
    expect(peers.find('clob', 'GET', '/book')).toHaveLength(0);
  });

  it('on the indirect route fails with "book snapshot <status>" and fills missing fields', async () => {
    localStorage.setItem('velatrix_dados', 'servidor');
    peers.queue('central', 'GET', '/order/book/:token', { status: 502, body: 'bad gateway' }, { body: { bids: [] } });
    const m = await load();
    await expect(m.bookSnapshot(TOKEN)).rejects.toMatchObject({ status: 502, message: 'book snapshot 502' });
    expect(await m.bookSnapshot(TOKEN)).toEqual({ bids: [], asks: [], last_trade_price: '0', tick_size: '0.01' });
  });

  it('on the indirect route keeps only levels with a decimal price and size, as texts', async () => {
    localStorage.setItem('velatrix_dados', 'servidor');
    const bids = [{ price: 0.4, size: 10 }, { price: null, size: '1' }, ['0.3', '1'], { price: '0.2', size: true }];
    peers.queue('central', 'GET', '/order/book/:token', { body: { bids, asks: 'x' } });
    const m = await load();
    expect(await m.bookSnapshot(TOKEN)).toMatchObject({ bids: [{ price: '0.4', size: '10' }], asks: [] });
  });

  it('on the indirect route fails with status 0 when no answer arrives or it is not JSON', async () => {
    localStorage.setItem('velatrix_dados', 'servidor');
    peers.queue('central', 'GET', '/order/book/:token', { body: 'oops' });
    const m = await load();
    await expect(m.bookSnapshot(TOKEN)).rejects.toMatchObject({ name: 'HttpError', status: 0 });
    localStorage.setItem('velatrix_servidor', JSON.stringify({ nome: 'x', api: 'https://127.0.0.1:1/api', fixo: true, em: 1 }));
    const again = await load();
    await expect(again.bookSnapshot(TOKEN)).rejects.toMatchObject({ name: 'HttpError', status: 0 });
  });
});
