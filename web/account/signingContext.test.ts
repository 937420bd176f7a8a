import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeVault, type FakeVault } from './testing/fakeVault';
import { META_CACHE_KEY, readMarketMeta, writeMarketMeta } from './marketMetaCache';
import clobMarketSample from '@peers/samples/exchange/rest_clob_markets_v2_client_type.json';
import bookSample from '@peers/samples/exchange/ws_book_docs.json';

// Fresh module graphs (and the EVM library) load slowly on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

vi.mock('@app/diag', async (original) => ({ ...(await original<typeof import('@app/diag')>()), logDiag: vi.fn() }));

type Module = typeof import('./signingContext');
let sc: Module;
let vault: FakeVault;
const TOKEN = '1234567890123456789';
const CID = `0x${'ab'.repeat(32)}`;
const DAY = 86_400_000;
const NOW = Date.UTC(2026, 11, 16, 9);
const TRUST = Date.UTC(2026, 9, 28);

interface Market {
  neg_risk?: unknown;
  tick?: Record<string, unknown>;
  condition_id?: string;
  v?: unknown;
  status?: number;
}
let markets: Record<string, Market>;
let fetchMock: ReturnType<typeof vi.fn>;

function json(body: unknown, status = 200) {
  return new Response(JSON.stringify(body), { status, statusText: status === 200 ? 'OK' : 'Bad Gateway' });
}

beforeEach(async () => {
  vi.resetModules();
  localStorage.clear();
  markets = {};
  fetchMock = vi.fn(async (input: string) => {
    const url = new URL(input);
    const token = url.searchParams.get('token_id') ?? url.pathname.split('/').pop()!;
    const m = markets[token] ?? Object.values(markets).find((x) => x.condition_id === token);
    if (!m) return json({ error: 'no market' }, 404);
    if (m.status) return json({}, m.status);
    if (url.pathname === '/neg-risk') return json({ neg_risk: m.neg_risk });
    if (url.pathname === '/tick-size') return json(m.tick ?? { minimum_tick_size: 0.01 });
    if (url.pathname.startsWith('/markets-by-token/')) return json({ condition_id: m.condition_id });
    if (url.pathname.startsWith('/clob-markets/')) return json({ v: m.v });
    return json({}, 404);
  });
  vi.stubGlobal('fetch', fetchMock);
  vault = installFakeVault({
    signingKey: `0x${'11'.repeat(32)}`,
    l2Creds: JSON.stringify({ key: 'k', secret: 's', passphrase: 'p', funder: '0xF1', signatureType: 1 }),
  });
  sc = await import('./signingContext');
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const lookups = () => fetchMock.mock.calls.filter(([u]) => String(u).includes('/neg-risk')).length;

describe('fetchSigningContext', () => {
  it.each([
    [
      'the minimum tick as text',
      { neg_risk: true, tick: { minimum_tick_size: 0.001 } },
      { neg_risk: true, tick_size: '0.001', firme: true, versao: null },
    ],
    ['tick_size when the minimum is missing', { neg_risk: false, tick: { tick_size: '0.001' } }, { tick_size: '0.001' }],
    ['"0.01" with neither', { neg_risk: false, tick: {} }, { tick_size: '0.01' }],
    [
      'a v2 market as not negative-risk, firm',
      { neg_risk: true, condition_id: CID, v: 'v2' },
      { neg_risk: false, firme: true, versao: 'v2' },
    ],
    [
      'a non-bool neg_risk as not firm',
      { neg_risk: 'true', condition_id: CID, v: 'v1' },
      { neg_risk: false, firme: false, versao: 'v1' },
    ],
    [
      'a 63-digit condition id as no version',
      { neg_risk: true, condition_id: CID.slice(0, -1), v: 'v2' },
      { neg_risk: true, versao: null },
    ],
    ['an empty version as none', { neg_risk: true, condition_id: CID, v: '' }, { versao: null }],
  ])('reads %s', async (_case, market, expected) => {
    markets[TOKEN] = market;
    expect(await sc.fetchSigningContext(TOKEN)).toMatchObject(expected);
  });

  it('fails with the status when a lookup is refused', async () => {
    markets[TOKEN] = { status: 502 };
    await expect(sc.fetchSigningContext(TOKEN)).rejects.toMatchObject({ name: 'HttpError', status: 502 });
  });
});

describe('clobGet', () => {
  it.each<[string, () => Promise<Response>, { status: number; message: string }]>([
    [
      'a refusal with its status text',
      async () => new Response('{}', { status: 502, statusText: 'Bad Gateway' }),
      { status: 502, message: 'Bad Gateway' },
    ],
    [
      'an answer without a status text',
      async () => new Response('', { status: 503, statusText: '' }),
      { status: 503, message: 'HTTP 503' },
    ],
    ['no answer', async () => Promise.reject(new TypeError('fetch failed')), { status: 0, message: 'fetch failed' }],
    [
      'no answer and no text',
      async () => Promise.reject(new Error('')),
      { status: 0, message: 'Falha de rede no modo direto (VPN?)' },
    ],
  ])('fails with HttpError on %s', async (_case, answer, expected) => {
    fetchMock.mockImplementationOnce(answer);
    await expect(sc.clobGet('/tick-size')).rejects.toMatchObject({ name: 'HttpError', ...expected });
  });

  it.each([
    ['a body that is not JSON', 'oops'],
    ['JSON that is not an object', '[1]'],
  ])('reads %s as an empty object', async (_case, body) => {
    fetchMock.mockImplementationOnce(async () => new Response(body, { status: 200 }));
    expect(await sc.clobGet('/tick-size')).toEqual({});
  });
});

describe('the exchange version', () => {
  type Hints = typeof import('./marketVersionHints');
  let hints: Hints;
  let book: Record<string, unknown>;
  const OPP = '9876543210';
  // The exchange's public market record, as its v2 client reads it: no version field.
  const listed = { ...clobMarketSample, c: CID };

  beforeEach(async () => {
    hints = await import('./marketVersionHints');
    book = bookSample;
    markets[TOKEN] = { neg_risk: true, condition_id: CID };
    fetchMock.mockImplementation(async (input: string) => {
      const url = new URL(input);
      if (url.pathname.startsWith('/clob-markets/'))
        return json(markets[TOKEN].v === undefined ? listed : { ...listed, v: markets[TOKEN].v });
      if (url.pathname.startsWith('/markets-by-token/')) return json({ condition_id: CID });
      if (url.pathname === '/neg-risk') return json({ neg_risk: true });
      if (url.pathname === '/book') return json(book);
      return json({ minimum_tick_size: 0.01 });
    });
  });

  // The book sample as a version-2 market's /book answer gives it (for this market).
  const v2Book = { ...bookSample, market: CID, version: 'v2' };
  const fromBook = (b: Record<string, unknown>, token = TOKEN) => hints.noteMarketVersion(token, 'livro', b.version, b.market);
  const fromCatalogue = (version: string, token = TOKEN) => hints.noteMarketVersion(token, 'catalogo', version, CID);

  it.each<[string, (() => void)[], unknown, string | null]>([
    ['the market record alone, the book answer naming none: none', [], undefined, null],
    ['the book answer asked when none is held', [() => (book = v2Book)], undefined, 'v2'],
    ["the book answer's version", [() => fromBook(v2Book)], undefined, 'v2'],
    ["the opposite token's book answer, by the market's condition id", [() => fromBook(v2Book, OPP)], undefined, 'v2'],
    ['a book answer without a version: none', [() => fromBook(bookSample)], undefined, null],
    ["the catalogue record's version", [() => fromCatalogue('v2')], undefined, 'v2'],
    ['the book before the catalogue', [() => fromCatalogue('v1'), () => fromBook(v2Book)], undefined, 'v2'],
    ['`v` when the market record has one, before the book', [() => fromBook({ version: 'v1' })], 'v2', 'v2'],
  ])('reads %s', async (_case, learn, v, expected) => {
    markets[TOKEN].v = v;
    for (const l of learn) l();
    expect(await sc.marketVersion(TOKEN)).toBe(expected);
  });

  it('a version-2 market known from its book signs as version 2: not negative-risk, firm, stored with its version', async () => {
    fromBook(v2Book);
    expect(await sc.fetchSigningContext(TOKEN)).toEqual({ neg_risk: false, tick_size: '0.01', firme: true, versao: 'v2' });
    expect(await sc.versionOf(TOKEN)).toBe('v2');
    expect(readMarketMeta(TOKEN, Date.now())).toMatchObject({ versao: 'v2' });
  });

  it('a version learnt after the context was built reaches the re-read that follows a refusal', async () => {
    expect(await sc.versionOf(TOKEN)).toBeNull();
    fromBook(v2Book); // a later snapshot of the book
    expect(await sc.marketVersion(TOKEN)).toBe('v2');
  });
});

describe('a silent exchange', () => {
  /** Requests under `prefix` get no answer: they end only when their signal aborts, as a real fetch does. */
  function silence(prefix: string) {
    const answer = fetchMock.getMockImplementation() as (input: string, init?: RequestInit) => Promise<Response>;
    fetchMock.mockImplementation((input: string, init?: RequestInit) => {
      if (!new URL(input).pathname.startsWith(prefix)) return answer(input, init);
      return new Promise((_resolve, reject) => {
        const signal = init?.signal;
        signal?.addEventListener('abort', () => reject(signal.reason as Error));
      });
    });
    return () => fetchMock.mockImplementation(answer);
  }

  function watch(p: Promise<unknown>) {
    const seen = { settled: false };
    p.then(
      () => (seen.settled = true),
      () => (seen.settled = true),
    );
    return seen;
  }

  it.each(['/neg-risk', '/tick-size'])(
    '%s unanswered fails the lookup after 10 s as no answer; it is dropped and the next call asks again',
    async (path) => {
      vi.useFakeTimers({ now: NOW });
      markets[TOKEN] = { neg_risk: true, condition_id: CID, v: 'v1' };
      const speak = silence(path);
      const first = sc.marketMetaFor(TOKEN);
      const told = expect(first).rejects.toMatchObject({ name: 'HttpError', status: 0, message: 'sem resposta em 10s' });
      const seen = watch(first);
      await vi.advanceTimersByTimeAsync(9_999);
      expect(seen.settled).toBe(false);
      expect(sc.marketMetaFor(TOKEN)).toBe(first); // shared while it waits
      await vi.advanceTimersByTimeAsync(1);
      await told;
      speak();
      expect(await sc.marketMetaFor(TOKEN)).toMatchObject({ neg_risk: true, versao: 'v1' });
      expect(lookups()).toBe(2);
    },
  );

  it.each(['/markets-by-token/', '/clob-markets/'])('%s unanswered gives no version after 10 s', async (path) => {
    vi.useFakeTimers({ now: NOW });
    markets[TOKEN] = { neg_risk: true, condition_id: CID, v: 'v2' };
    silence(path);
    const answer = sc.fetchSigningContext(TOKEN);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await answer).toMatchObject({ neg_risk: true, versao: null });
  });
});

describe('disk cache', () => {
  const entry = (e: object) => localStorage.setItem(META_CACHE_KEY, JSON.stringify({ [TOKEN]: e }));

  it.each([
    ['30 days old', { n: true, t: '0.01', em: NOW - 30 * DAY, v: 'v1' }, { neg_risk: true, tick_size: '0.01', versao: 'v1' }],
    ['30 days and 1 ms old', { n: true, t: '0.01', em: NOW - 30 * DAY - 1, v: 'v1' }, null],
    [
      'unversioned, stored on the trust date',
      { n: false, t: '0.001', em: TRUST },
      { neg_risk: false, tick_size: '0.001', versao: 'v1' },
    ],
    ['unversioned, stored after the trust date', { n: false, t: '0.001', em: TRUST + 1 }, null],
    ['with n as the text "true"', { n: 'true', t: '0.01', em: NOW, v: 'v1' }, null],
    ['with t as a number', { n: true, t: 0.01, em: NOW, v: 'v1' }, null],
    ['without a time', { n: true, t: '0.01', v: 'v1' }, null],
  ])('an entry %s', (_case, e, expected) => {
    entry(e);
    const em = (e as { em?: number }).em ?? NOW;
    expect(readMarketMeta(TOKEN, em > NOW - 40 * DAY ? NOW : em + DAY)).toEqual(expected);
  });

  it('reads bad JSON and non-objects as empty', () => {
    for (const text of ['{', '[]', '"x"', 'null']) {
      localStorage.setItem(META_CACHE_KEY, text);
      expect(readMarketMeta(TOKEN, NOW)).toBeNull();
    }
  });

  it('keeps the 400 newest of 401 entries and drops expired ones', () => {
    const all: Record<string, object> = { old: { n: true, t: '0.01', em: NOW - 31 * DAY, v: 'v1' } };
    for (let i = 0; i < 400; i++) all[`t${i}`] = { n: false, t: '0.01', em: NOW - 1000 - i, v: 'v1' };
    localStorage.setItem(META_CACHE_KEY, JSON.stringify(all));
    writeMarketMeta('fresh', { neg_risk: true, tick_size: '0.01', versao: null }, NOW);
    const kept = JSON.parse(localStorage.getItem(META_CACHE_KEY)!);
    expect(Object.keys(kept)).toHaveLength(400);
    expect(kept.fresh).toEqual({ n: true, t: '0.01', em: NOW });
    expect(kept).not.toHaveProperty('old');
    expect(kept).not.toHaveProperty('t399');
  });
});

describe('signingContextFor', () => {
  it('builds the context from the account and one shared lookup', async () => {
    markets[TOKEN] = { neg_risk: true, tick: { minimum_tick_size: '0.001' }, condition_id: CID, v: 'v1' };
    const [a, b] = await Promise.all([sc.signingContextFor(TOKEN), sc.signingContextFor(TOKEN)]);
    expect(a).toEqual({ funder_address: '0xF1', signature_type: 1, neg_risk: true, tick_size: '0.001', versao: 'v1' });
    expect(b).toEqual(a);
    expect(lookups()).toBe(1);
    expect(await sc.negRiskOf(TOKEN)).toBe(true);
    expect(await sc.versionOf(TOKEN)).toBe('v1');
    expect(lookups()).toBe(1);
    expect(JSON.parse(localStorage.getItem(META_CACHE_KEY)!)[TOKEN]).toMatchObject({ n: true, t: '0.001', v: 'v1' });
  });

  it('asks again after a failure, and never after a success', async () => {
    markets[TOKEN] = { status: 500 };
    await expect(sc.signingContextFor(TOKEN)).rejects.toThrow();
    markets[TOKEN] = { neg_risk: false };
    await sc.signingContextFor(TOKEN);
    await sc.signingContextFor(TOKEN);
    expect(lookups()).toBe(2);
  });

  it('serves a market seen on disk without any request', async () => {
    localStorage.setItem(META_CACHE_KEY, JSON.stringify({ [TOKEN]: { n: false, t: '0.01', em: Date.now(), v: 'v2' } }));
    expect(await sc.signingContextFor(TOKEN)).toMatchObject({ versao: 'v2', neg_risk: false });
    expect(fetchMock).not.toHaveBeenCalled();
    const { logDiag } = await import('@app/diag');
    expect(logDiag).toHaveBeenCalledWith('assinatura.contexto', {
      token: TOKEN.slice(-6),
      de: 'disco',
      ms: expect.any(Number),
      versao: 'v2',
    });
  });

  it('does not store an answer that is not firm', async () => {
    markets[TOKEN] = { neg_risk: null };
    await sc.signingContextFor(TOKEN);
    expect(localStorage.getItem(META_CACHE_KEY)).toBeNull();
    const { logDiag } = await import('@app/diag');
    expect(logDiag).toHaveBeenCalledWith('assinatura.contexto', {
      token: TOKEN.slice(-6),
      de: 'rede',
      ms: expect.any(Number),
      versao: null,
      naoGuardado: true,
    });
  });

  it('needs an account unless the context is held, and rebuilds it for another account', async () => {
    markets[TOKEN] = { neg_risk: false };
    const creds = vault.l2Creds;
    vault.l2Creds = null;
    await expect(sc.signingContextFor(TOKEN)).rejects.toThrow('Conta não configurada');
    vault.l2Creds = creds;
    await sc.signingContextFor(TOKEN);
    vault.l2Creds = null;
    expect((await sc.signingContextFor(TOKEN)).funder_address).toBe('0xF1');
    vault.l2Creds = JSON.stringify({ key: 'k', secret: 's', passphrase: 'p', funder: '0xF2', signatureType: 3 });
    expect(await sc.signingContextFor(TOKEN)).toMatchObject({ funder_address: '0xF2', signature_type: 3 });
    expect(lookups()).toBe(1);
  });

  it('forgets a token everywhere', async () => {
    markets[TOKEN] = { neg_risk: false, condition_id: CID, v: 'v1' };
    await sc.signingContextFor(TOKEN);
    markets[TOKEN] = { neg_risk: false, condition_id: CID, v: 'v2' };
    sc.forgetSigningContext(TOKEN);
    expect(localStorage.getItem(META_CACHE_KEY)).toBe('{}');
    expect(await sc.versionOf(TOKEN)).toBe('v2');
    expect(lookups()).toBe(2);
  });
});

describe('warmUpSigning', () => {
  it('loads modules, clock and each distinct token, and logs the result', async () => {
    const { logDiag } = await import('@app/diag');
    markets[TOKEN] = { neg_risk: false };
    await sc.warmUpSigning([` ${TOKEN} `, TOKEN, '', 'unknown']);
    expect(logDiag).toHaveBeenCalledWith(
      'assinatura.aquecida',
      expect.objectContaining({ tokens: 2, modulos: true, contextos: 1, relogioSeg: null, erro: expect.any(String) }),
    );
  });
});
