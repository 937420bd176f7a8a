import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BookSnapshot } from '@market/bookSnapshot';
import type { Route } from '@app/dataRoute';
import { createBookStore, type BookSocket, type BookStoreDeps } from './store';
import type { Frames } from '@app/frames';

class FakeSocket implements BookSocket {
  readyState = 0;
  sent: string[] = [];
  closedWith: [number | undefined, string | undefined] | null = null;
  onopen: BookSocket['onopen'] = null;
  onmessage: BookSocket['onmessage'] = null;
  onclose: BookSocket['onclose'] = null;
  onerror: BookSocket['onerror'] = null;
  constructor(readonly url: string) {}
  send(data: string) {
    this.sent.push(data);
  }
  close(code?: number, reason?: string) {
    if (this.readyState === 3) return;
    this.closedWith = [code, reason];
    this.readyState = 3;
    queueMicrotask(() => this.onclose?.({ code: code ?? 1005, reason: reason ?? '', wasClean: true }));
  }
  open() {
    this.readyState = 1;
    this.onopen?.({});
  }
  frame(data: unknown) {
    this.onmessage?.({ data: typeof data === 'string' ? data : JSON.stringify(data) });
  }
  drop(code = 1006) {
    this.readyState = 3;
    this.onclose?.({ code, reason: '', wasClean: false });
  }
}

interface Pending {
  token: string;
  fresh: boolean;
  resolve(s: Partial<BookSnapshot>): Promise<void>;
  reject(e: unknown): Promise<void>;
}

const lv = (price: string, size: string) => ({ price, size });
const snap = (over: Partial<BookSnapshot> = {}): BookSnapshot => ({
  bids: [lv('0.4', '10'), lv('0.39', '5')],
  asks: [lv('0.42', '7'), lv('0.43', '3')],
  last_trade_price: '0.41',
  tick_size: '0.01',
  ...over,
});
const change = (side: 'BUY' | 'SELL', price: string, size: string, timestamp?: number) => ({
  event_type: 'price_change',
  asset_id: 'T1',
  price_changes: [{ asset_id: 'T1', price, size, side }],
  ...(timestamp ? { timestamp: String(timestamp) } : {}),
});

const ichange = (side: 'BUY' | 'SELL', price: string, size: string) => ({
  events: [{ type: 'orderbook_update', [side === 'BUY' ? 'bids' : 'asks']: [lv(price, size)] }],
});

function setup(opts: { route?: Route; frames?: Frames | null } = {}) {
  const sockets: FakeSocket[] = [];
  const pending: Pending[] = [];
  const logs: { tag: string; data?: unknown }[] = [];
  const toasts: unknown[] = [];
  let route: Route = opts.route ?? 'direct';
  const deps: BookStoreDeps = {
    bookSnapshot: (token, fresh) =>
      new Promise((res, rej) =>
        pending.push({
          token,
          fresh,
          resolve: async (s) => {
            res(snap(s));
            await vi.advanceTimersByTimeAsync(0);
          },
          reject: async (e) => {
            rej(e);
            await vi.advanceTimersByTimeAsync(0);
          },
        }),
      ),
    openSocket: (url) => {
      const s = new FakeSocket(url);
      sockets.push(s);
      return s;
    },
    socketUrl: (r, token) => (r === 'direct' ? 'wss://market/ws/market' : `wss://central/ws/orderbook?token_id=${token}`),
    dataRoute: () => route,
    logDiag: (tag, data) => logs.push({ tag, data }),
    texts: () => ({
      conectado: 'Conectado',
      conectadoAjuda: 'ajuda',
      desconectado: 'Book desconectado',
      desconectadoAjuda: 'rec',
      avisoDoMercado: 'Aviso do Mercado',
    }),
    initialSelectedSize: () => 25,
    random: () => 0,
    consoleError: () => {},
    frames: opts.frames ?? null,
  };
  const store = createBookStore(deps);
  const state = () => store.useBookStore.getState();
  const toast = (t: unknown) => toasts.push(t);
  const tags = (tag: string) => logs.filter((l) => l.tag === tag).map((l) => l.data);
  const last = () => sockets.at(-1)!;
  return { store, state, sockets, pending, logs, tags, toasts, toast, last, setRoute: (r: Route) => (route = r) };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('connecting', () => {
  it('subscribes, lays the snapshot under the buffered stream and goes live', async () => {
    const t = setup();
    t.state().connect('T1', t.toast);
    t.state().connect('T1', t.toast); // strict mode's second call
    expect(t.sockets).toHaveLength(1);
    expect(t.state().bookStatus).toBe('connecting');
    t.last().open();
    expect(t.last().sent).toEqual(['{"assets_ids":["T1"],"type":"market"}']);
    expect(t.toasts).toEqual([{ title: 'Conectado', description: 'ajuda' }]);
    expect(t.pending.map((p) => [p.token, p.fresh])).toEqual([['T1', false]]);
    t.last().frame(change('BUY', '0.41', '4'));
    t.last().frame('PONG');
    expect(t.state().bids.size).toBe(0);
    await t.pending[0].resolve({});
    const s = t.state();
    expect([...s.bids]).toEqual([
      [0.4, 10],
      [0.39, 5],
      [0.41, 4],
    ]);
    expect(s.bestBid).toBe(0.41);
    expect(s.bestAsk).toBe(0.42);
    expect(s.bookStatus).toBe('live');
    expect(s.isConnected).toBe(true);
    expect(s.selectedSize).toBe(25);
    expect(t.tags('book.snapshot')).toEqual([
      expect.objectContaining({ motivo: 'inicial', falhou: false, despejados: 1, bids: 3, asks: 2 }),
    ]);
    expect(t.store.bookEventCounters().eventos).toBe(1);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(t.last().sent.at(-1)).toBe('PING');
  });

  it("drops buffered messages older than the exchange's book on the direct route", async () => {
    const t = setup();
    t.state().connect('T1');
    t.last().open();
    t.last().frame(change('BUY', '0.38', '1', 1000));
    t.last().frame(change('BUY', '0.37', '1', 2000));
    t.last().frame(change('BUY', '0.36', '1'));
    await t.pending[0].resolve({ timestamp: 2000 });
    expect([...t.state().bids.keys()].sort()).toEqual([0.36, 0.37, 0.39, 0.4]);
  });

  it('keeps buffered trades older than the book: a book holds no trades', async () => {
    const t = setup();
    const trades: unknown[] = [];
    t.store.onBookTrade((tr) => trades.push(tr.preco));
    t.state().connect('T1');
    t.last().open();
    const trade = (price: string, timestamp: number) => ({
      event_type: 'last_trade_price',
      asset_id: 'T1',
      price,
      size: '5',
      side: 'BUY',
      timestamp: String(timestamp),
    });
    t.last().frame(trade('0.41', 1000));
    t.last().frame(change('BUY', '0.38', '1', 1500));
    t.last().frame(trade('0.42', 3000));
    await t.pending[0].resolve({ timestamp: 2000 });
    expect(trades).toEqual([0.41, 0.42]);
    expect(t.state().bids.has(0.38)).toBe(false);
  });

  it("the socket's own book wins over the REST answer still in flight", async () => {
    const t = setup();
    t.state().connect('T1');
    t.last().open();
    t.last().frame({ event_type: 'book', asset_id: 'T1', bids: [lv('0.2', '1')], asks: [lv('0.3', '1')] });
    expect(t.state().bookStatus).toBe('live');
    await t.pending[0].resolve({});
    expect([...t.state().bids]).toEqual([[0.2, 1]]);
    expect(t.tags('book.snapshot')).toEqual([]);
  });

  it('ignores answers and frames of an earlier epoch, and another token disconnects first', async () => {
    const t = setup();
    t.state().connect('T1');
    const first = t.last();
    first.open();
    t.state().connect('T2');
    expect(first.closedWith).not.toBeNull();
    await t.pending[0].resolve({ bids: [lv('0.9', '1')] });
    first.frame(change('BUY', '0.5', '1'));
    expect(t.state().bids.size).toBe(0);
    expect(t.state().bookStatus).toBe('connecting');
    t.last().open();
    await t.pending[1].resolve({});
    expect(t.pending[1].token).toBe('T2');
    expect(t.state().bids.get(0.4)).toBe(10);
    t.state().disconnect();
    expect(t.state()).toMatchObject({
      bookStatus: 'offline',
      isConnected: false,
      ws: null,
      bids: new Map(),
      lastTradePrice: null,
    });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(t.sockets).toHaveLength(2);
  });

  it("opens central's socket on the indirect route and keeps it alive with its ping", async () => {
    const t = setup({ route: 'indirect' });
    t.state().connect('T1');
    expect(t.last().url).toBe('wss://central/ws/orderbook?token_id=T1');
    t.last().open();
    expect(t.last().sent).toEqual([]);
    t.last().frame({ events: [{ type: 'orderbook_update', snapshot: true, bids: [lv('0.3', '2')], asks: [] }] });
    t.last().frame({ events: [{ type: 'error', message: 'mercado fechado' }] });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(t.last().sent).toEqual(['{"action":"ping"}']);
    expect([...t.state().bids]).toEqual([[0.3, 2]]);
  });

  it("shows the market's error records as destructive toasts", () => {
    const t = setup({ route: 'indirect' });
    t.state().connect('T1', t.toast);
    t.last().open();
    t.last().frame({
      events: [
        { type: 'orderbook_update', snapshot: true, bids: [], asks: [] },
        { type: 'error', message: 'mercado fechado' },
      ],
    });
    expect(t.toasts.at(-1)).toEqual({ title: 'Aviso do Mercado', description: 'mercado fechado', variant: 'destructive' });
  });
});

async function liveBook(t: ReturnType<typeof setup>) {
  t.state().connect('T1', t.toast);
  t.last().open();
  await t.pending.at(-1)!.resolve({});
}

describe('resyncs', () => {
  it('a crossed book resyncs after 1.2 s, spaced 5 s apart', async () => {
    const t = setup({ route: 'indirect' });
    await liveBook(t);
    t.last().frame(ichange('BUY', '0.45', '1'));
    expect(t.tags('book.cruzou')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1_199);
    expect(t.pending).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.pending.map((p) => p.fresh)).toEqual([false, true]);
    expect(t.state().bookStatus).toBe('resync');
    await t.pending[1].resolve({ bids: [lv('0.45', '1')], asks: [lv('0.44', '1')] }); // still crossed at the source
    expect(t.state().cruzadoNaFonte).toBe(true);
    t.last().frame(ichange('SELL', '0.43', '1'));
    await vi.advanceTimersByTimeAsync(29_000);
    expect(t.pending).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(t.pending).toHaveLength(3);
    await t.pending[2].resolve({});
    expect(t.state().cruzadoNaFonte).toBe(false);
    t.last().frame(ichange('BUY', '0.46', '1'));
    await vi.advanceTimersByTimeAsync(4_999);
    expect(t.pending).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.pending).toHaveLength(4);
  });

  it('a tick-size change empties the book and schedules a resync', async () => {
    const t = setup();
    await liveBook(t);
    await vi.advanceTimersByTimeAsync(6_000);
    t.last().frame({ event_type: 'tick_size_change', asset_id: 'T1', old_tick_size: '0.01', new_tick_size: '0.001' });
    expect(t.state()).toMatchObject({ tickSize: 0.001, bids: new Map(), asks: new Map() });
    await vi.advanceTimersByTimeAsync(0);
    expect(t.pending.map((p) => p.fresh)).toEqual([false, true]);
    await t.pending[1].resolve({ tick_size: '0.001' });
    expect(t.state().bids.size).toBe(2);
  });

  it('a failed snapshot retries through a forced resync after 2 s', async () => {
    const t = setup();
    t.state().connect('T1');
    t.last().open();
    await t.pending[0].reject(new Error('0|timeout'));
    expect(t.tags('book.snapshot.falhou')).toEqual([{ motivo: 'inicial', erro: '0|timeout' }]);
    expect(t.state().bookStatus).toBe('live');
    await vi.advanceTimersByTimeAsync(2_000);
    expect(t.pending.map((p) => p.fresh)).toEqual([false, true]);
  });
});

describe('verification', () => {
  it('every 10 s on the direct route replaces a differing book, replaying the deltas that came meanwhile', async () => {
    const t = setup();
    await liveBook(t);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(t.pending.map((p) => p.fresh)).toEqual([false, true]);
    t.last().frame(change('SELL', '0.44', '9', Date.now() + 10));
    expect(t.state().asks.get(0.44)).toBe(9); // the ladder does not freeze meanwhile
    await t.pending[1].resolve({ bids: [lv('0.4', '12')], timestamp: Date.now() });
    expect(t.tags('book.conferencia')).toEqual([expect.objectContaining({ motivo: 'relogio', niveis: 2, transporte: 'direto' })]);
    expect([...t.state().bids]).toEqual([[0.4, 12]]);
    expect(t.state().asks.get(0.44)).toBe(9);
    expect(t.state().lastTradePrice).toBe(0.41);
  });

  it('leaves an equal book alone, ignores a crossed answer, and never runs on the indirect route', async () => {
    const t = setup();
    await liveBook(t);
    await vi.advanceTimersByTimeAsync(10_000);
    const bids = t.state().bids;
    await t.pending[1].resolve({});
    expect(t.state().bids).toBe(bids);
    await vi.advanceTimersByTimeAsync(10_000);
    await t.pending[2].resolve({ bids: [lv('0.5', '1')], asks: [lv('0.45', '1')] });
    expect(t.state().bids).toBe(bids);
    expect(t.tags('book.conferencia')).toEqual([]);

    const u = setup({ route: 'indirect' });
    await liveBook(u);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(u.pending).toHaveLength(1);
  });

  it('conferirBook verifies 300 ms later, once per 1.5 s', async () => {
    const t = setup({ route: 'indirect' });
    await liveBook(t);
    t.state().conferirBook();
    t.state().conferirBook();
    await vi.advanceTimersByTimeAsync(300);
    expect(t.pending.map((p) => p.fresh)).toEqual([false, true]);
    await t.pending[1].resolve({ asks: [] });
    expect(t.tags('book.conferencia')).toEqual([expect.objectContaining({ motivo: 'ordem', niveis: 2, transporte: 'vps' })]);
    await vi.advanceTimersByTimeAsync(1_200);
    t.state().conferirBook();
    await vi.advanceTimersByTimeAsync(300);
    expect(t.pending).toHaveLength(3);
  });
});

describe('silence and reconnection', () => {
  it('logs at 20 s, cures at 45 s with 4000 "book mudo", reopens with a resync, cures again only after 120 s', async () => {
    const t = setup();
    await liveBook(t);
    t.last().frame(change('BUY', '0.3', '1'));
    await vi.advanceTimersByTimeAsync(20_000);
    expect(t.tags('book.silencio')).toEqual([expect.objectContaining({ tipo: 'comecou' })]);
    await vi.advanceTimersByTimeAsync(25_000);
    expect(t.sockets[0].closedWith).toEqual([4000, 'book mudo']);
    expect(t.tags('book.silencio.cura')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(500);
    expect(t.sockets).toHaveLength(2);
    t.last().open();
    expect(t.pending.at(-1)!.fresh).toBe(true);
    await t.pending.at(-1)!.resolve({});
    // still silent: the next cure waits until 120 s after the first
    await vi.advanceTimersByTimeAsync(115_000);
    expect(t.sockets[1].closedWith).toBeNull();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(t.sockets[1].closedWith).toEqual([4000, 'book mudo']);
  });

  it('a batch after a silence logs the return', async () => {
    const t = setup();
    await liveBook(t);
    t.last().frame(change('BUY', '0.3', '1'));
    await vi.advanceTimersByTimeAsync(20_000);
    t.last().frame(change('BUY', '0.3', '2'));
    await vi.advanceTimersByTimeAsync(5_000);
    expect(t.tags('book.voltou')).toEqual([{ mudoPorMs: 20_000, eventos: 2 }]);
  });

  it('reconnects after 0.5, 1, 2, 4, 8 and 10 s, with the toast on the fourth', async () => {
    const t = setup();
    await liveBook(t);
    t.toasts.length = 0;
    t.last().drop();
    expect(t.state()).toMatchObject({ isConnected: false, bookStatus: 'connecting' });
    expect(t.state().bids.size).toBe(2);
    const delays: number[] = [];
    for (let i = 0; i < 6; i++) {
      const before = t.sockets.length;
      let waited = 0;
      while (t.sockets.length === before) {
        await vi.advanceTimersByTimeAsync(100);
        waited += 100;
      }
      delays.push(waited);
      t.last().drop();
    }
    expect(delays).toEqual([500, 1_000, 2_000, 4_000, 8_000, 10_000]);
    expect(t.tags('book.reconecta.em').map((d) => (d as { tentativa: number }).tentativa)).toEqual([0, 1, 2, 3, 4, 5, 6]);
    expect(t.toasts).toEqual([{ title: 'Book desconectado', description: 'rec', variant: 'destructive' }]);
    t.state().disconnect();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(t.sockets).toHaveLength(7);
  });

  it('a socket that cannot be made is retried', async () => {
    const t = setup();
    let fail = true;
    const store = createBookStore({
      ...({} as BookStoreDeps),
      bookSnapshot: () => new Promise(() => {}),
      openSocket: (url) => {
        if (fail) throw new Error('bad url');
        return new FakeSocket(url);
      },
      socketUrl: () => 'wss://x',
      dataRoute: () => 'direct',
      logDiag: (tag, data) => t.logs.push({ tag, data }),
      texts: () => ({}) as never,
      initialSelectedSize: () => Number.NaN,
      random: () => 0,
    });
    store.useBookStore.getState().connect('T1');
    expect(t.tags('book.falhou.construtor')).toEqual([{ erro: 'bad url' }]);
    fail = false;
    await vi.advanceTimersByTimeAsync(500);
    expect(store.useBookStore.getState().ws).not.toBeNull();
    expect(store.useBookStore.getState().selectedSize).toBe(100);
  });
});

describe('trades', () => {
  it('tell the trade listeners and build volume and history', async () => {
    const t = setup();
    await liveBook(t);
    const heard: unknown[] = [];
    const off = t.store.onBookTrade((x) => heard.push(x));
    t.last().frame({ event_type: 'last_trade_price', asset_id: 'T1', price: '0.42', size: '3', side: 'BUY' });
    t.last().frame({ event_type: 'last_trade_price', asset_id: 'T1', price: '0.41', side: 'SELL' });
    off();
    t.last().frame({ event_type: 'last_trade_price', asset_id: 'T1', price: '0.4', size: '1', side: 'SELL' });
    expect(heard).toEqual([{ preco: 0.42, size: 3, t: expect.any(Number) }]);
    expect(t.state().tradeHistory).toEqual([
      { price: 0.42, dir: 1 },
      { price: 0.41, dir: -1 },
      { price: 0.4, dir: -1 },
    ]);
    expect(t.state().volumeByPrice).toEqual(
      new Map([
        [0.42, 3],
        [0.4, 1],
      ]),
    );
  });
});

describe('views', () => {
  it("hear the socket's stream at the next frame and the REST snapshot at once; the state is current throughout", async () => {
    const due: (() => void)[] = [];
    const frame = () => due.splice(0).forEach((run) => run());
    const t = setup({ frames: { request: (run) => due.push(run), cancel: () => {}, hidden: () => false } });
    const bids: number[][] = [];
    t.store.views.subscribe((s) => bids.push([...s.bids.keys()]));
    t.state().connect('T1');
    t.last().open();
    await t.pending[0].resolve({ bids: [lv('0.4', '10')] });
    expect(bids.at(-1)).toEqual([0.4]);
    const told = bids.length;
    t.last().frame(change('BUY', '0.41', '4'));
    t.last().frame(change('BUY', '0.38', '2'));
    expect([...t.state().bids.keys()]).toEqual([0.4, 0.41, 0.38]);
    expect(t.state().bestBid).toBe(0.41);
    expect(bids).toHaveLength(told);
    frame();
    expect(bids.slice(told)).toEqual([[0.4, 0.41, 0.38]]);
  });
});

describe('the injected clock', () => {
  it('runs every timer and reads every time through the clock it is handed, none through the global ones', () => {
    vi.useRealTimers();
    let at = 1_000_000;
    const timers: { run: () => void; due: number; every?: number; id: number }[] = [];
    let ids = 0;
    const clock = {
      now: () => at,
      set: (run: () => void, ms: number) => (timers.push({ run, due: at + ms, id: ++ids }), ids),
      clear: (id: unknown) => void timers.splice(timers.findIndex((x) => x.id === id) >>> 0, 1),
      every: (run: () => void, ms: number) => (timers.push({ run, due: at + ms, every: ms, id: ++ids }), ids),
      stop: (id: unknown) => void timers.splice(timers.findIndex((x) => x.id === id) >>> 0, 1),
    };
    const advance = (ms: number) => {
      const end = at + ms;
      for (;;) {
        const next = timers.filter((x) => x.due <= end).sort((a, b) => a.due - b.due)[0];
        if (!next) break;
        at = next.due;
        if (next.every) next.due += next.every;
        else timers.splice(timers.indexOf(next), 1);
        next.run();
      }
      at = end;
    };
    const globalTimer = vi.spyOn(globalThis, 'setTimeout');
    const globalInterval = vi.spyOn(globalThis, 'setInterval');
    const sockets: FakeSocket[] = [];
    const logs: { tag: string; data?: unknown }[] = [];
    const store = createBookStore({
      bookSnapshot: () => new Promise(() => {}),
      openSocket: (url) => {
        const s = new FakeSocket(url);
        sockets.push(s);
        return s;
      },
      socketUrl: () => 'wss://market/ws/market',
      dataRoute: () => 'direct',
      logDiag: (tag, data) => logs.push({ tag, data }),
      texts: () => ({}) as never,
      initialSelectedSize: () => 25,
      random: () => 0,
      clock,
    });
    store.useBookStore.getState().connect('T1');
    sockets[0].open();
    // keep-alive, watchdog and verification run on the clock's repeating timers
    expect(timers.filter((x) => x.every)).toHaveLength(3);
    sockets[0].drop();
    advance(499);
    expect(sockets).toHaveLength(1);
    advance(1);
    expect(sockets).toHaveLength(2);
    expect(store.bookEventCounters().ultimoHaMs).toBe(-1);
    store.useBookStore.getState().disconnect();
    expect(timers).toEqual([]);
    expect(globalTimer).not.toHaveBeenCalled();
    expect(globalInterval).not.toHaveBeenCalled();
    globalTimer.mockRestore();
    globalInterval.mockRestore();
  });
});
