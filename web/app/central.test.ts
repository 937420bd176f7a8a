import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startPeers, type Peers } from '@peers/peers';
import { loadAgainstPeers } from '@peers/clientModules';
import { wsBaseOf } from './serverChoice';
import emptyV2 from '@peers/samples/data_v2_empty_null.json';
import positionsV2 from '@peers/samples/data_v2_positions_docs.json';
import { adaptCentralPosition, fetchPaged } from './dataApi';

let peers: Peers;
beforeAll(async () => {
  peers = await startPeers();
});
afterAll(() => peers.stop());
beforeEach(() => {
  localStorage.clear();
  peers.reset();
});
afterEach(() => {
  vi.unstubAllEnvs();
  window.history.replaceState({}, '', '/');
});

const load = () =>
  loadAgainstPeers(peers, async () => ({
    ...(await import('@app/central')),
    ...(await import('@app/serverChoice')),
    ...(await import('@app/dataRoute')),
  }));

const choose = (server: string) =>
  localStorage.setItem('velatrix_servidor', JSON.stringify({ nome: server, api: peers.centralApi(server), fixo: true, em: 1 }));

describe('requests to central', () => {
  it('go to the server in force with a JSON content type and nothing else of their own', async () => {
    choose('srv2');
    peers.queue('central', 'POST', '/order/buy', { body: { ok: 1 }, headers: { ETag: '"v1"' } });
    const m = await load();
    const { data, headers } = await m.fetchApiComHeaders('/order/buy', { method: 'POST', body: '{}' });
    expect(data).toEqual({ ok: 1 });
    expect(headers.get('etag')).toBe('"v1"');
    const [req] = peers.find('central', 'POST', '/order/buy');
    expect(req).toMatchObject({ server: 'srv2', body: '{}' });
    expect(req.headers['content-type']).toBe('application/json');
    expect(req.headers.authorization).toBeUndefined();
  });

  it("keep a caller's content type and leave form data to the platform", async () => {
    peers.queue('central', 'POST', '/x', { body: {} }, { body: {} });
    const m = await load();
    await m.fetchApi('/x', { method: 'POST', body: 'a=1', headers: { 'Content-Type': 'text/plain' } });
    const form = new FormData();
    form.append('a', '1');
    await m.fetchApi('/x', { method: 'POST', body: form });
    const [plain, multipart] = peers.find('central', 'POST', '/x');
    expect(plain.headers['content-type']).toBe('text/plain');
    expect(multipart.headers['content-type']).toMatch(/^multipart\/form-data/);
  });

  it.each([
    ['a JSON detail', { status: 404, body: { detail: 'ordem não encontrada' } }, 'ordem não encontrada'],
    ['an empty body', { status: 404, body: '' }, 'Not Found'],
    ['an empty detail', { status: 400, body: { detail: '' } }, 'Bad Request'],
    ['a detail that is not text', { status: 422, body: { detail: [{ loc: ['x'] }] } }, '[{"loc":["x"]}]'],
  ])('fail with %s', async (_, answer, text) => {
    peers.queue('central', 'GET', '/order/open', answer);
    const m = await load();
    await expect(m.fetchApi('/order/open')).rejects.toMatchObject({ name: 'CentralError', message: text });
  });

  it("fail with the parser's error and the 2xx status on an answer that is not JSON", async () => {
    peers.queue('central', 'GET', '/order/open', { body: 'oops' });
    const m = await load();
    let parserText = '';
    try {
      JSON.parse('oops');
    } catch (e) {
      parserText = (e as Error).message;
    }
    const err: unknown = await m.fetchApi('/order/open').catch((e: unknown) => e);
    expect(err).toBeInstanceOf(m.CentralError);
    expect(err).toMatchObject({ status: 200, message: parserText });
  });

  it.each([
    ['a refusal', { status: 409, body: { detail: 'já existe' } }, 409, 'já existe'],
    ['an answer without a status text', { status: 502, statusText: '', body: '' }, 502, 'HTTP 502'],
  ])('carry the status of %s', async (_, answer, status, text) => {
    peers.queue('central', 'GET', '/order/open', answer);
    const m = await load();
    const err: unknown = await m.fetchApi('/order/open').catch((e: unknown) => e);
    expect(err).toBeInstanceOf(m.CentralError);
    expect(err).toMatchObject({ status, message: text });
  });

  it('carry status 0 when no answer arrives', async () => {
    localStorage.setItem('velatrix_servidor', JSON.stringify({ nome: 'x', api: 'https://127.0.0.1:1/api', fixo: true, em: 1 }));
    const m = await load();
    const err: unknown = await m.fetchApi('/order/open').catch((e: unknown) => e);
    expect(err).toBeInstanceOf(m.CentralError);
    expect(err).toMatchObject({ status: 0 });
  });

  it('fetchCentral asks the default server whatever server is in force', async () => {
    choose('srv2');
    peers.queue('central', 'GET', '/nickname/0xab', { body: { nickname: 'n' } });
    const m = await load();
    expect(await m.fetchCentral('/nickname/0xab')).toEqual({ nickname: 'n' });
    expect(peers.find('central', 'GET', '/nickname/0xab')[0].server).toBe('');
  });
});

describe('the data route', () => {
  it.each([
    ['servidor', 'indirect'],
    ['direto', 'direct'],
    ['emergencia', 'direct'],
    [42, 'direct'],
  ])('central saying %j gives %s', async (dados, route) => {
    peers.state.central.dados = dados;
    const m = await load();
    await m.refreshDataRoute();
    expect(m.dataRoute()).toBe(route);
    expect(peers.find('central', 'GET', '/servidor/dados')[0].server).toBe('');
  });

  it('an unknown value or a failure leaves the stored route', async () => {
    localStorage.setItem('velatrix_dados', 'servidor');
    const m = await load();
    peers.state.central.dados = 'talvez';
    await m.refreshDataRoute();
    peers.queue('central', 'GET', '/servidor/dados', { status: 500 });
    await m.refreshDataRoute();
    expect(m.dataRoute()).toBe('indirect');
    expect(m.orderRoute()).toBe('direct');
  });
});

describe('the server in force', () => {
  it.each([
    ['not JSON', '{'],
    ['an http api', JSON.stringify({ nome: 'a', api: 'http://h/api' })],
    ['an api ending "/api/"', JSON.stringify({ nome: 'a', api: 'https://h/api/' })],
    ['a name that is not text', JSON.stringify({ nome: 1, api: 'https://h/api' })],
  ])('a stored record with %s reads as no choice', async (_, raw) => {
    localStorage.setItem('velatrix_servidor', raw);
    const m = await load();
    expect(m.currentServerChoice()).toBeNull();
    expect(m.currentApiBase()).toBe(peers.centralApi());
    expect(m.currentServerName()).toBe('central');
  });

  it('a ladder window keeps the server it read first; the main window follows the store', async () => {
    const m = await load();
    window.history.replaceState({}, '', '/ladder');
    expect(m.currentServerChoice()).toBeNull();
    choose('srv3');
    expect(m.currentApiBase()).toBe(peers.centralApi());
    expect(m.currentWsBase()).toBe(`wss://127.0.0.1:${peers.port('central')}`);
    window.history.replaceState({}, '', '/markets');
    expect(m.currentApiBase()).toBe(peers.centralApi('srv3'));
  });

  it.each([
    ['https://h.example/p/q/api', 'wss://h.example/p/q'],
    ['https://h.example/api/', 'wss://h.example'],
    ['http://h.example/api', 'ws://h.example'],
  ])('the websocket base of %s is %s', (api, ws) => {
    expect(wsBaseOf(api)).toBe(ws);
  });
});

describe('fetchPaged', () => {
  const pages = (list: unknown[]) => {
    const asked: string[] = [];
    const fetchJson = async (p: string) => {
      asked.push(p);
      return list[asked.length - 1];
    };
    return { asked, fetchJson };
  };

  it.each([
    ['an empty cursor ends paging', [{ data: [{ a: 1 }], pagination: { next_cursor: '' } }], 5, 1, false],
    ['a missing cursor ends paging', [{ data: [{ a: 1 }] }], 5, 1, false],
    ['a cursor at the page budget cuts', [{ data: [{ a: 1 }], pagination: { next_cursor: 'c1' } }], 1, 1, true],
    [
      'an empty page with a cursor goes on',
      [
        { data: [], pagination: { next_cursor: 'c1' } },
        { data: [{ a: 1 }], pagination: { next_cursor: '' } },
      ],
      5,
      1,
      false,
    ],
    ['rows that are not objects are dropped', [{ data: [1, null, { a: 1 }, [2]] }], 5, 1, false],
    ['data that is not a list gives no rows', [{ data: { a: 1 } }], 5, 0, false],
    ['the version-2 "no results" answer: data null, next_cursor null', [emptyV2], 5, 0, false],
    [
      'a version-2 page with has_more, then its last',
      [positionsV2, { ...positionsV2, pagination: { ...positionsV2.pagination, has_more: false, next_cursor: null } }],
      5,
      2,
      false,
    ],
  ])('%s', async (_, list, maxPages, rows, cortado) => {
    const { fetchJson } = pages(list);
    const r = await fetchPaged(fetchJson, '/v2/trades', { user: '0xa' }, maxPages);
    expect(r.linhas).toHaveLength(rows);
    expect(r.cortado).toBe(cortado);
  });

  it('passes the cursor of the previous page after the first', async () => {
    const { asked, fetchJson } = pages([
      { data: [{ a: 1 }], pagination: { next_cursor: 'a b' } },
      { data: [{ a: 2 }], pagination: { next_cursor: 'c2' } },
      { data: [{ a: 3 }] },
    ]);
    const r = await fetchPaged(fetchJson, '/v2/activity', { user: '0xa', limit: 1000 }, 50);
    expect(asked).toEqual([
      '/v2/activity?user=0xa&limit=1000',
      '/v2/activity?user=0xa&limit=1000&cursor=a+b',
      '/v2/activity?user=0xa&limit=1000&cursor=c2',
    ]);
    expect(r.linhas.map((x) => x.a)).toEqual([1, 2, 3]);
  });
});

describe('adaptCentralPosition', () => {
  it('reads the documented version-2 position with the version-1 names beside it', () => {
    expect(adaptCentralPosition(positionsV2.data[0])).toMatchObject({
      token_id: positionsV2.data[0].token_id,
      size: 86780.64,
      initial_value: 45159.4653,
      cash_pnl: -45159.4653,
    });
  });

  it.each([
    [
      { current_size: '12.5', current_price: 0.4, entry_cost_usdc: 5, unrealized_pnl: 1, asset: 'x' },
      { size: 12.5, cur_price: 0.4, initial_value: 5, cash_pnl: 1, asset: 'x' },
    ],
    [{ current_size: 'abc' }, { size: 0 }],
    [{ current_size: '12abc' }, { size: 0 }],
    [{ current_size: '' }, { size: 0 }],
    [{ current_size: 3 }, { size: 3 }],
  ])('%j gains the version-1 names', (row, added) => {
    expect(adaptCentralPosition(row)).toMatchObject(added);
  });

  it('leaves what is not an object unchanged', () => {
    expect(adaptCentralPosition(null)).toBeNull();
    expect(adaptCentralPosition('x')).toBe('x');
  });
});
