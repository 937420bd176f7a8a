// The catalogue's requests from the interface's own origin against the test
// peers: CORS, preflights, 304s and exposed headers are only real in a browser.
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import type { FeedPart, FeedPlan } from '@peers/routes/catalogue';
import { FILTER_CASES, NOW, SPORTS_ORDER, STATUS_CASES, TIME_ZONE } from '@market/timeStatusCases';
import { startApp, type App } from './harness';
import { buildPage } from './harness/buildPage';

let peers: Peers;
let app: App;
let windows = 0;

beforeAll(async () => {
  peers = await startPeers();
  const root = await buildPage(fileURLToPath(new URL('./fixtures/catalogue', import.meta.url)));
  app = await startApp({ root, args: peers.chromiumArgs(), withoutShell: true, timezoneId: TIME_ZONE });
}, 120_000);
afterAll(async () => {
  await app?.close();
  await peers?.stop();
});
beforeEach(() => peers.reset());

/** A fresh window: its own caches, remembered parts and pause. */
async function page(): Promise<Page> {
  const p = await app.openWindow(`w${++windows}`, '/');
  await p.waitForFunction(() => window.catalogueFixture != null);
  await p.evaluate(() => localStorage.removeItem('velatrix_dados'));
  return p;
}

const feed = (p: Page, clock = NOW, timeouts?: { headersMs: number; totalMs: number }) =>
  p.evaluate(([c, t]) => window.catalogueFixture.loadFeed(c, t), [clock, timeouts] as const);

const parts = (n: number, tagged = true): FeedPart[] =>
  Array.from({ length: n }, (_, i) => ({
    eventos: [{ id: `${i}a` }, { id: i * 10 + 1 }],
    ...(tagged ? { etag: `"e${i}"` } : {}),
  }));

const feedRequests = () => peers.find('central', 'GET', '/gamma/catalogo');

describe("the vendor's catalogue feed", () => {
  // Delays are kept short: the time-outs are handed in shortened.
  const quick = { headersMs: 1_000, totalMs: 2_000 };
  const only =
    (parte: number, plan: FeedPlan, attempts = [1, 2]) =>
    (p: number, a: number) =>
      p === parte && attempts.includes(a) ? plan : undefined;

  it.each<[string, number, ((p: number, a: number) => FeedPlan | undefined) | undefined, object, number[]]>([
    ['every part once', 3, undefined, { como: 'completo', partes: 3, naoMudaram: 0 }, [0, 1, 2]],
    [
      'a part without X-Catalogo-Partes fails',
      3,
      only(1, { withoutPartes: true }),
      { como: 'parcial', partes: 3, falharam: 1 },
      [0, 2],
    ],
    [
      'part 0 without X-Catalogo-Partes',
      3,
      only(0, { withoutPartes: true }),
      { como: 'indisponivel', motivo: 'catalogo sem X-Catalogo-Partes' },
      [],
    ],
    [
      'a body that is not a list',
      2,
      only(0, { body: { eventos: [] } }),
      { como: 'indisponivel', motivo: 'catalogo não é lista' },
      [],
    ],
    [
      'a part failing once is asked again',
      3,
      only(2, { status: 503 }, [1]),
      { como: 'completo', partes: 3, naoMudaram: 0 },
      [0, 1, 2],
    ],
    ['a part failing twice', 3, only(2, { status: 503 }), { como: 'parcial', partes: 3, falharam: 1 }, [0, 1]],
    ['a 304 for a part never remembered', 2, only(1, { notModified: true }), { como: 'parcial', partes: 2, falharam: 1 }, [0]],
    [
      'a 304 for part 0 never remembered',
      2,
      only(0, { notModified: true }),
      { como: 'indisponivel', motivo: 'catalogo 304' },
      [],
    ],
    ['a later part delivered first', 3, only(1, { delayMs: 600 }), { como: 'completo', partes: 3 }, [0, 2, 1]],
    [
      "late headers abort at the headers' time-out",
      2,
      only(0, { delayMs: 1_500 }),
      { como: 'indisponivel', motivo: 'sem resposta em 1s' },
      [],
    ],
    [
      'a trickling body aborts at the total time-out',
      2,
      only(0, { bodyDelayMs: 3_000 }),
      { como: 'indisponivel', motivo: 'sem resposta em 2s' },
      [],
    ],
    [
      "a body slower than the headers' time-out still arrives",
      2,
      only(0, { bodyDelayMs: 1_300 }),
      { como: 'completo', partes: 2 },
      [0, 1],
    ],
  ])('%s', async (_, n, plan, want, delivered) => {
    peers.state.catalogue.setFeed(parts(n), 'g7', plan);
    const run = await feed(await page(), NOW, quick);
    expect(run.outcome).toMatchObject(want);
    expect(run.parts.map((p) => p.parte)).toEqual(delivered);
    if (delivered.length) expect(run.parts[0]).toEqual({ parte: 0, ids: ['0a', '1'], naoMudou: false, geracao: 'g7' });
  });

  it('asks part 0 first, then the others with its generation, in the recorded key order; unchanged parts answer 304', async () => {
    peers.state.catalogue.setFeed(parts(3), 'g1');
    const p = await page();
    const first = await feed(p);
    expect(first.outcome).toMatchObject({ como: 'completo', partes: 3, naoMudaram: 0, ms: 0 });
    const urls = feedRequests().map((r) => r.url);
    // The offset of New York's winter time, positive west of UTC.
    expect(urls[0]).toBe('/api/gamma/catalogo?fuso=300&parte=0');
    expect(urls.slice(1).sort()).toEqual([
      '/api/gamma/catalogo?fuso=300&parte=1&geracao=g1',
      '/api/gamma/catalogo?fuso=300&parte=2&geracao=g1',
    ]);
    expect(feedRequests().every((r) => r.headers['if-none-match'] === undefined && r.headers.origin === app.url)).toBe(true);

    // A reset lays the peers' state anew: the same feed is laid again, so its parts keep their tags.
    peers.reset();
    peers.state.catalogue.setFeed(parts(3), 'g1');
    const again = await feed(p);
    expect(again.outcome).toMatchObject({ como: 'completo', partes: 3, naoMudaram: 3 });
    expect(again.parts.map((x) => [x.parte, x.naoMudou, x.ids])).toEqual(
      expect.arrayContaining([
        [0, true, ['0a', '1']],
        [1, true, ['1a', '11']],
        [2, true, ['2a', '21']],
      ]),
    );
    expect(
      feedRequests()
        .map((r) => r.headers['if-none-match'])
        .sort(),
    ).toEqual(['"e0"', '"e1"', '"e2"']);
    // The remembered tag makes the request preflighted, and the preflight asks for that header.
    const preflights = peers.find('central', 'OPTIONS', '/gamma/catalogo', { preflight: true });
    expect(preflights.length).toBeGreaterThan(0);
    expect(preflights.every((r) => r.headers['access-control-request-headers'] === 'if-none-match')).toBe(true);
  });

  it('an unchanged part 0 without its part count fails as a changed one would', async () => {
    peers.state.catalogue.setFeed(parts(2), 'g1', (p, a) => (p === 0 && a === 2 ? { withoutPartes: true } : undefined));
    const p = await page();
    expect((await feed(p)).outcome).toMatchObject({ como: 'completo', partes: 2 });
    expect((await feed(p)).outcome).toEqual({ como: 'indisponivel', motivo: 'catalogo sem X-Catalogo-Partes' });
    expect(feedRequests().at(-1)?.headers['if-none-match']).toBe('"e0"');
  });

  it('after part 0 fails, leaves the feed alone for five minutes by the clock it is given', async () => {
    peers.state.catalogue.setFeed(parts(2), 'g1', only(0, { status: 503 }, [1]));
    const p = await page();
    expect((await feed(p, NOW)).outcome).toEqual({ como: 'indisponivel', motivo: 'catalogo 503' });
    expect(feedRequests()).toHaveLength(1);
    expect((await feed(p, NOW + 299_999)).outcome).toEqual({ como: 'indisponivel', motivo: 'pausado após falha' });
    expect(feedRequests()).toHaveLength(1);
    expect((await feed(p, NOW + 300_000)).outcome).toMatchObject({ como: 'completo', partes: 2 });
    expect(feedRequests()).toHaveLength(3);
  });
});

describe('catalogue API requests', () => {
  const market = (id: string) => ({
    id,
    question: `Q${id}`,
    outcomes: '["Yes","No"]',
    outcomePrices: '["0.5","0.5"]',
    clobTokenIds: `["${id}y","${id}n"]`,
  });
  beforeEach(() => {
    peers.state.catalogue.events = [
      { id: 1, slug: 'fla-pal', title: 'Flamengo vs Palmeiras', gameId: 'G1', markets: [market('m1')] },
      { id: 2, slug: 'fla-pal-more-markets', title: 'Flamengo vs Palmeiras - More', gameId: 'G1', markets: [market('m2')] },
      { id: 3, slug: 'solo', title: 'Solo', game_id: 'G3', markets: [market('m3')] },
      { id: 4, slug: 'x', title: 'X', closed: true },
    ];
  });

  it("gammaGet goes to the catalogue host directly, through the vendor's mirror indirectly, and fails with the status", async () => {
    const p = await page();
    expect(await p.evaluate(() => window.catalogueFixture.gammaGet('/events?id=3&id=4'))).toMatchObject([{ id: 3 }, { id: 4 }]);
    const [direct] = peers.find('gamma', 'GET', '/events');
    expect(direct.headers.host).toBe('gamma-api.polymarket.com');
    expect(peers.find('gamma', 'OPTIONS', '/events', { preflight: true })).toHaveLength(0);

    await p.evaluate(() => localStorage.setItem('velatrix_dados', 'servidor'));
    expect(
      await p.evaluate(() =>
        window.catalogueFixture.gammaGet('/public-search?q=palmeiras&limit_per_type=10&events_status=active'),
      ),
    ).toMatchObject({ events: [{ id: 1 }, { id: 2 }] });
    const [mirrored] = peers.find('central', 'GET', '/gamma/public-search');
    expect([mirrored.headers.host, mirrored.server, mirrored.query.q]).toEqual(['central.invalid', '', 'palmeiras']);

    peers.queue('central', 'GET', '/gamma/events', { status: 503, body: { detail: 'fora do ar' } });
    expect(await p.evaluate(() => window.catalogueFixture.gammaGet('/events?id=1'))).toEqual({ error: 'gamma 503' });
  });

  it("loadEventMarkets loads the game's siblings, caches the answer, fails on nothing found and asks again after a failure", async () => {
    const p = await page();
    const load = (id: string) => p.evaluate((x) => window.catalogueFixture.loadEventMarkets(x), id);
    const want = {
      mainTitle: 'Flamengo vs Palmeiras',
      gameKey: 'fla-pal',
      items: [
        ['1', 'm1', 'Qm1'],
        ['2', 'm2', 'Qm2'],
      ],
    };
    expect(await load('2')).toEqual(want);
    expect(peers.find('gamma', 'GET', '/events').map((r) => r.url)).toEqual(['/events?id=2', '/events?limit=100&game_id=G1']);
    expect(await load('2')).toEqual(want);
    expect(peers.find('gamma', 'GET', '/events')).toHaveLength(2);

    expect(await load('99')).toEqual({ error: 'Evento não encontrado' });

    peers.queue('gamma', 'GET', '/events', { status: 500 });
    expect(await load('1')).toEqual({ error: 'gamma 500' });
    expect(await load('1')).toEqual(want);

    // A failing sibling request leaves the event alone.
    peers.override('gamma', 'GET', '/events', ({ req }) =>
      req.query.game_id ? { status: 502 } : { body: [peers.state.catalogue.events[2]] },
    );
    expect(await load('3')).toEqual({ mainTitle: 'Solo', gameKey: 'solo', items: [['3', 'm3', 'Qm3']] });
  });
});

it('the time status table gives the same answers in Chromium', async () => {
  const p = await page();
  const got = await p.evaluate(() => window.catalogueFixture.timeResults());
  expect(got.status).toEqual(Object.fromEntries(STATUS_CASES.map((c) => [c.name, c.want])));
  expect(got.filters).toEqual(Object.fromEntries(FILTER_CASES.map((c) => [c.name, c.want])));
  expect(got.order).toEqual(SPORTS_ORDER.want);
});
