import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import type { PeerSocket } from '@peers/peerSocket';
import { startApp, type App } from './harness';
import { buildPage } from './harness/buildPage';

const TOKEN = '71321045679252212594626385532706912750332728571942532289631379312455583992563';

let peers: Peers;
let app: App;

beforeAll(async () => {
  peers = await startPeers();
  const root = await buildPage(fileURLToPath(new URL('./fixtures/marketData', import.meta.url)));
  app = await startApp({ root, args: peers.chromiumArgs(), clobRestUrl: peers.url('clob') });
}, 120_000);
afterAll(async () => {
  await app?.close();
  await peers?.stop();
});

type Book = Awaited<ReturnType<Window['marketFixture']['book']>>;
const bookOf = (page: Page): Promise<Book> => page.evaluate(() => window.marketFixture.book());

/** The peers' own book in the store's form. */
function peerBook() {
  const b = peers.state.market.books.get(TOKEN)!;
  const side = (m: Map<string, string>) => [...m].map(([p, s]) => [Number(p), Number(s)]).sort((x, y) => x[0] - y[0]);
  return { bids: side(b.bids), asks: side(b.asks) };
}

async function until(page: Page, what: string, pred: (b: Book) => boolean, timeoutMs = 15_000) {
  const deadline = Date.now() + timeoutMs;
  let last: Book | null = null;
  while (Date.now() < deadline) {
    last = await bookOf(page);
    if (pred(last)) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`${what}: not reached; store at ${JSON.stringify(last)}`);
}

const sameAsPeer = (b: Book) => JSON.stringify({ bids: b.bids, asks: b.asks }) === JSON.stringify(peerBook());
const marketSocket = () => peers.waitForSocket((s) => s.path === '/ws/market' && s.tokens.has(TOKEN));
const levels = (from: number, n: number, step: number, size: (i: number) => string) =>
  Array.from({ length: n }, (_, i) => ({ price: (from + i * step).toFixed(2), size: size(i) }));

describe('the order-book store in the browser', () => {
  it('follows a scripted stream through a crossed book, a silence and a dropped connection', async () => {
    peers.state.market.setBook(TOKEN, {
      bids: levels(0.3, 10, 0.01, (i) => String(10 + i)),
      asks: levels(0.41, 10, 0.01, (i) => String(20 + i)),
      tick_size: '0.01',
      last_trade_price: '0.4',
    });
    const page = await app.openWindow('ladder-book', '/ladder');
    await page.waitForFunction(() => window.marketFixture != null);
    await page.evaluate(() => {
      window.marketFixture.configureBookStore({
        timing: {
          keepAliveMs: 200,
          watchdogTickMs: 100,
          silenceLogMs: 400,
          silenceCureMs: 900,
          cureGapMs: 1_000,
          crossedResyncMs: 50,
          resyncSpacingMs: 100,
          resyncSpacingCrossedMs: 300,
          verifyEveryMs: 500,
          reconnectBaseMs: 50,
          reconnectMaxMs: 200,
          reconnectJitterMs: 10,
        },
      });
      localStorage.clear();
    });
    await page.evaluate((t) => window.marketFixture.connect(t), TOKEN);

    let socket: PeerSocket = await marketSocket();
    expect(socket.received[0]).toBe(JSON.stringify({ assets_ids: [TOKEN], type: 'market' }));
    await until(page, 'live on the first book', (b) => b.bookStatus === 'live' && sameAsPeer(b));
    // The socket's own book can make the store live before the snapshot call is recorded.
    await expect
      .poll(() => app.shell.calls.some((c) => c.name === 'book_foto' && c.args.token === TOKEN), { timeout: 10_000 })
      .toBe(true);

    const m = peers.state.market;
    m.pushPriceChange(TOKEN, [{ price: '0.39', size: '0', side: 'BUY' }]);
    m.pushPriceChange(TOKEN, [{ price: '0.40', size: '3', side: 'BUY' }]);
    m.pushTrade(TOKEN, { price: '0.41', size: '2.5', side: 'BUY' });
    m.pushPriceChange(TOKEN, [{ price: '0.41', size: '17.5', side: 'SELL' }]);
    let b = await until(page, 'the deltas and the trade', (x) => sameAsPeer(x) && x.lastTradePrice === 0.41);
    expect(b.volume).toEqual([[0.41, 2.5]]);

    // A crossed book: the store resyncs from the peers' book, itself crossed, then follows it back.
    m.pushPriceChange(TOKEN, [{ price: '0.42', size: '4', side: 'BUY' }]);
    b = await until(page, 'crossed at the source', (x) => x.cruzadoNaFonte);
    m.pushPriceChange(TOKEN, [{ price: '0.42', size: '0', side: 'BUY' }]);
    await until(page, 'uncrossed', (x) => !x.cruzadoNaFonte && sameAsPeer(x));

    // Silence: no frame and no answer to the keep-alive; the store closes with 4000 and comes back.
    peers.silence('clobWs');
    await peers.until(() => socket.closed, 15_000, 'the cure of the silent socket');
    expect(socket.closeCode).toBe(4000);
    peers.silence('clobWs', false);
    const afterSilence = await peers.waitForSocket((s) => s !== socket && s.path === '/ws/market' && s.tokens.has(TOKEN));
    m.pushPriceChange(TOKEN, [{ price: '0.35', size: '99', side: 'BUY' }]);
    await until(page, 'back after the silence', (x) => x.bookStatus === 'live' && sameAsPeer(x));

    // A dropped connection: the store reconnects and lays a fresh snapshot under the stream.
    socket = afterSilence;
    socket.drop();
    const reopened = await peers.waitForSocket(
      (s) => s !== socket && s !== afterSilence && s.path === '/ws/market' && s.tokens.has(TOKEN),
    );
    m.pushPriceChange(TOKEN, [
      { price: '0.44', size: '0', side: 'SELL' },
      { price: '0.31', size: '1', side: 'BUY' },
    ]);
    m.pushTickSizeChange(TOKEN, '0.001');
    m.pushPriceChange(TOKEN, [{ price: '0.395', size: '6', side: 'BUY' }]);
    b = await until(page, 'the book after every frame', (x) => x.bookStatus === 'live' && x.tickSize === 0.001 && sameAsPeer(x));
    expect(b.isConnected).toBe(true);
    expect(peers.sockets.some((s) => s.received.includes('PING'))).toBe(true);

    const dump = await page.evaluate(() => window.marketFixture.buildDiagnosticsDump());
    for (const tag of [
      'book.cruzou',
      'book.cruzadoNaFonte',
      'book.silencio',
      'book.silencio.cura',
      'book.fechou',
      'book.reconecta.em',
    ]) {
      expect(dump).toContain(` ${tag} `);
    }
    await page.evaluate(() => window.marketFixture.disconnect());
    await peers.until(() => reopened.closed, 5_000, 'the close on disconnect');
  });
});
