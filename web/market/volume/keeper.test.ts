import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { VolumeHost } from '@market/bookStore/volume';
import { createBookStore, type BookSocket } from '@market/bookStore/store';
import { createVolumeKeeper, historyVolume } from './keeper';
import { VOLUME_CACHE_PREFIX } from './cache';
import type { TradeRow } from './tradeHistory';

const T = 'TOKEN-A';
const O = 'TOKEN-B';
const row = (asset: string, price: number, size: number, timestamp = 1_800_000_000): TradeRow => ({
  asset,
  price,
  size,
  timestamp,
});

describe("history volume from this token's side", () => {
  it.each([
    ['opposite 0.30 counts at 0.70', [row(O, 0.3, 4)], 0.01, [[0.7, 4]], 0],
    [
      'prices 0 and 1 and size 0 are dropped',
      [row(T, 0, 1), row(T, 1, 1), row(O, 1, 1), row(T, 0.5, 0), row(T, 0.5, 2)],
      0.01,
      [[0.5, 2]],
      4,
    ],
    ['0.704 and 0.696 at tick 0.01 both count at 0.70', [row(T, 0.704, 1), row(T, 0.696, 2)], 0.01, [[0.7, 3]], 0],
    ["a row of another market's token is discarded", [row('X', 0.5, 1), row(T, 0.5, 1)], 0.01, [[0.5, 1]], 1],
    ['a price that rounds onto 0 is discarded', [row(T, 0.004, 1), row(O, 0.996, 1)], 0.01, [], 2],
    ['no tick falls back to 0.01', [row(T, 0.333, 1)], 0, [[0.33, 1]], 0],
    ['tick 0.001 keeps three decimals', [row(O, 0.3333, 1)], 0.001, [[0.667, 1]], 0],
  ])('%s', (_name, rows, tick, volume, discarded) => {
    const h = historyVolume(rows, T, O, tick);
    expect([...h.volume]).toEqual(volume);
    expect(h.descartados).toBe(discarded);
  });

  it('ignores the opposite token when none is known', () => {
    expect(historyVolume([row(O, 0.3, 1), row('', 0.3, 1)], T, '', 0.01).volume.size).toBe(0);
  });
});

// A host that stands for the store: epoch, token and volume the test moves by hand.
function keeperOn(opts: { offset?: number | null } = {}) {
  const logs: { tag: string; data: unknown }[] = [];
  let answer!: (rows: TradeRow[] | null) => void;
  const history = vi.fn(() => new Promise<TradeRow[] | null>((r) => (answer = r)));
  const state = { epoch: 1, token: T as string | null, tick: 0.01, volume: new Map<number, number>([[0.5, 99]]) };
  const told: number[][] = [];
  const host: VolumeHost = {
    epoch: () => state.epoch,
    token: () => state.token,
    tickSize: () => state.tick,
    volumeByPrice: () => state.volume,
    setVolumeByPrice: (v) => (state.volume = v),
    tellTrade: (p, s, t) => told.push([p, s, t]),
  };
  const keeper = createVolumeKeeper({
    history,
    clockOffset: () => opts.offset ?? null,
    log: (tag, data) => logs.push({ tag, data }),
    now: () => Date.now(),
  })(host);
  const settle = async (rows: TradeRow[] | null) => {
    answer(rows);
    await vi.advanceTimersByTimeAsync(0);
  };
  return { keeper, state, history, logs, told, settle };
}

const NEWEST = 1_800_000_000;
beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ now: NEWEST * 1000 - 5_000 });
});
afterEach(() => vi.useRealTimers());

describe('loading the volume from the history', () => {
  it('replaces the volume, counts a captured trade already in the history once and adds a later one', async () => {
    const k = keeperOn();
    void k.keeper.loadHistory('C', O);
    // Arrived 2 s before the newest history row's second: that row holds it.
    k.keeper.capture(0.61, 3, NEWEST - 2);
    k.keeper.capture(0.62, 0, NEWEST + 1);
    k.keeper.addOpposite(0.62, 5);
    vi.setSystemTime(NEWEST * 1000 + 1_500);
    k.keeper.capture(0.63, 7, Date.now() / 1000);
    await k.settle([row(T, 0.61, 3, NEWEST - 2), row(O, 0.38, 5, NEWEST), row(T, 0.5, 1, NEWEST - 9)]);
    // The opposite trade arrived (local) before the newest second too, so the history holds it.
    expect(k.state.volume).toEqual(
      new Map([
        [0.61, 3],
        [0.62, 5],
        [0.5, 1],
        [0.63, 7],
      ]),
    );
    expect(k.logs.at(-1)).toEqual({
      tag: 'volume.historico',
      data: expect.objectContaining({ negocios: 3, usados: 3, descartados: 0, linhas: 4, vivoMantido: 1, vivoJaNaFoto: 2 }),
    });
    expect(JSON.parse(localStorage.getItem(VOLUME_CACHE_PREFIX + T)!)).toEqual({
      ts: Date.now(),
      v: [
        [0.61, 3],
        [0.62, 5],
        [0.5, 1],
        [0.63, 7],
      ],
    });
  });

  // The exchange's newest row is at NEWEST; a live trade really happened 30 s later.
  it.each([
    ['local clock 60 s slow, offset unknown: the new trade is dropped', -60, null, 0],
    ['local clock 60 s slow, offset known: the new trade is kept', -60, 60, 2],
    ['local clock 60 s fast, offset unknown: an old trade counts twice', 60, null, 2],
    ['local clock 60 s fast, offset known: an old trade is not counted twice', 60, -60, 0],
  ])('%s', async (_name, skew, offset, expected) => {
    const k = keeperOn({ offset });
    void k.keeper.loadHistory('C', O);
    const exchangeSeconds = skew > 0 ? NEWEST - 10 : NEWEST + 30;
    k.keeper.capture(0.7, 2, exchangeSeconds + skew);
    await k.settle([row(T, 0.5, 1, NEWEST), ...(skew > 0 ? [row(T, 0.7, 2, NEWEST - 10)] : [])]);
    expect((k.state.volume.get(0.7) ?? 0) - (skew > 0 ? 2 : 0)).toBe(expected);
  });

  it('keeps every captured trade when no history row is usable', async () => {
    const k = keeperOn();
    void k.keeper.loadHistory('C', O);
    k.keeper.capture(0.4, 1, NEWEST + 100);
    k.keeper.capture(0.4, 1, 1);
    await k.settle([row('X', 0.5, 1)]);
    expect(k.state.volume).toEqual(new Map([[0.4, 2]]));
  });

  it('skips a second load of the token within 60 s, and runs one for another token', async () => {
    const k = keeperOn();
    void k.keeper.loadHistory('C', O);
    await k.settle([]);
    vi.advanceTimersByTime(59_000);
    await k.keeper.loadHistory('C', O);
    expect(k.history).toHaveBeenCalledTimes(1);
    expect(k.logs.at(-1)).toEqual({ tag: 'volume.historico.pulou', data: { haMs: 59_000 } });
    k.state.token = O;
    void k.keeper.loadHistory('C', T);
    expect(k.history).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['the epoch changes mid-load', (s: { epoch: number }) => (s.epoch += 2), []],
    ['the load fails', () => {}, null],
  ])('changes nothing when %s, and loads again at the next call', async (_name, meanwhile, rows) => {
    const k = keeperOn();
    void k.keeper.loadHistory('C', O);
    k.keeper.capture(0.4, 1, NEWEST + 1);
    meanwhile(k.state);
    await k.settle(rows);
    expect(k.state.volume).toEqual(new Map([[0.5, 99]]));
    expect(localStorage.length).toBe(0);
    void k.keeper.loadHistory('C', O);
    expect(k.history).toHaveBeenCalledTimes(2);
  });

  it('keeps capturing for the current load when a load abandoned by a reconnect ends', async () => {
    const k = keeperOn();
    const answers: ((rows: TradeRow[] | null) => void)[] = [];
    k.history.mockImplementation(() => new Promise((r) => answers.push(r)));
    void k.keeper.loadHistory('C', O);
    k.state.epoch += 2;
    k.state.token = O;
    void k.keeper.loadHistory('C', T);
    answers[0]([]);
    await vi.advanceTimersByTimeAsync(0);
    k.keeper.capture(0.4, 1, NEWEST + 1);
    answers[1]([row(O, 0.5, 1, NEWEST)]);
    await vi.advanceTimersByTimeAsync(0);
    expect(k.state.volume).toEqual(
      new Map([
        [0.5, 1],
        [0.4, 1],
      ]),
    );
  });

  it('does nothing without a condition id or a token, and captures nothing outside a load', async () => {
    const k = keeperOn();
    await k.keeper.loadHistory('', O);
    k.state.token = null;
    await k.keeper.loadHistory('C', O);
    expect(k.history).not.toHaveBeenCalled();
    k.state.token = T;
    k.keeper.capture(0.4, 1, NEWEST + 1);
    void k.keeper.loadHistory('C', O);
    await k.settle([]);
    expect(k.state.volume).toEqual(new Map());
  });

  it('captures at most 5,000 trades', async () => {
    const k = keeperOn();
    void k.keeper.loadHistory('C', O);
    for (let i = 0; i < 5_001; i++) k.keeper.capture(0.4, 1, NEWEST + 1);
    await k.settle([]);
    expect(k.state.volume.get(0.4)).toBe(5_000);
  });
});

describe('opposite-token trades', () => {
  it('tell the listeners and add the size; prices outside (0, 1) and sizes not positive are ignored', () => {
    const k = keeperOn();
    k.keeper.addOpposite(0.6, 2);
    for (const [p, s] of [
      [0, 1],
      [1, 1],
      [0.6, 0],
      [0.6, -1],
      [0.6, Number.NaN],
      [0.6, Infinity],
    ])
      k.keeper.addOpposite(p, s);
    expect(k.state.volume).toEqual(
      new Map([
        [0.5, 99],
        [0.6, 2],
      ]),
    );
    expect(k.told).toEqual([[0.6, 2, Date.now() / 1000]]);
  });
});

describe('volume cache', () => {
  const put = (token: string, ts: number, v: unknown) =>
    localStorage.setItem(VOLUME_CACHE_PREFIX + token, JSON.stringify({ ts, v }));

  it.each([
    ['fresh', -1_000, [[0.5, 2]], [[0.5, 2]]],
    ['12 hours old', -43_200_000, [[0.5, 2]], []],
    ['just under 12 hours old', -43_199_999, [[0.5, 2]], [[0.5, 2]]],
    ['malformed pairs', -1_000, [[0.5], ['0.4', 1], [0.3, -1], [0.2, 1]], [[0.2, 1]]],
    ['no list', -1_000, 'x', []],
  ])('%s', (_name, age, stored, expected) => {
    put(T, Date.now() + age, stored);
    expect([...keeperOn().keeper.cached(T)]).toEqual(expected);
  });

  it('writes only for the current token and a non-empty map', () => {
    const k = keeperOn();
    k.keeper.save(O, new Map([[0.5, 1]]));
    k.keeper.save(T, new Map());
    expect(localStorage.length).toBe(0);
    k.keeper.save(T, new Map([[0.5, 1]]));
    expect(localStorage.getItem(VOLUME_CACHE_PREFIX + T)).toBe(JSON.stringify({ ts: Date.now(), v: [[0.5, 1]] }));
  });
});

// The store itself decides when to write: every 2 s at most while messages apply, and at disconnect.
class Socket implements BookSocket {
  readyState = 0;
  onopen: BookSocket['onopen'] = null;
  onmessage: BookSocket['onmessage'] = null;
  onclose: BookSocket['onclose'] = null;
  onerror: BookSocket['onerror'] = null;
  send() {}
  close() {
    this.readyState = 3;
  }
}

function storeWithKeeper(sockets: Socket[] = []) {
  return createBookStore({
    bookSnapshot: () => new Promise(() => {}),
    openSocket: () => (sockets.push(new Socket()), sockets.at(-1)!),
    socketUrl: () => 'wss://x',
    dataRoute: () => 'direct',
    logDiag: () => {},
    texts: () => ({ conectado: '', conectadoAjuda: '', desconectado: '', desconectadoAjuda: '', avisoDoMercado: '' }),
    initialSelectedSize: () => 1,
    volume: createVolumeKeeper({ history: async () => [], clockOffset: () => null, log: () => {}, now: () => Date.now() }),
  });
}

describe("the store's volume seam", () => {
  it('passes an opposite trade to the trade listeners and the volume', () => {
    const store = storeWithKeeper();
    const heard: unknown[] = [];
    store.onBookTrade((t) => heard.push(t));
    const s = store.useBookStore.getState;
    s().connect(T);
    s().somarVolumeOposto(0.6, 2);
    s().somarVolumeOposto(1, 2);
    s().somarVolumeOposto(0.6, 1);
    expect(heard).toEqual([
      { preco: 0.6, size: 2, t: Date.now() / 1000 },
      { preco: 0.6, size: 1, t: Date.now() / 1000 },
    ]);
    expect(s().volumeByPrice).toEqual(new Map([[0.6, 3]]));
  });
});

describe("the store's cache schedule", () => {
  it('writes on the first trades, then at most every 2 s, and at disconnect; connect starts from the cache', async () => {
    const writes: string[] = [];
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
      if (key.startsWith(VOLUME_CACHE_PREFIX)) writes.push(value);
      setItem.call(this, key, value);
    });
    localStorage.setItem(VOLUME_CACHE_PREFIX + T, JSON.stringify({ ts: Date.now() - 60_000, v: [[0.3, 4]] }));
    writes.length = 0;
    const sockets: Socket[] = [];
    const store = storeWithKeeper(sockets);
    const s = store.useBookStore;
    s.getState().connect(T);
    expect(s.getState().volumeByPrice).toEqual(new Map([[0.3, 4]]));
    const ws = sockets[0];
    ws.readyState = 1;
    const trade = (price: string) =>
      ws.onmessage?.({ data: JSON.stringify({ event_type: 'last_trade_price', asset_id: T, price, size: '1' }) });
    trade('0.4');
    vi.advanceTimersByTime(1_000);
    trade('0.41');
    vi.advanceTimersByTime(1_001);
    trade('0.42');
    expect(writes.map((w) => JSON.parse(w).v.length)).toEqual([2, 4]);
    s.getState().disconnect();
    expect(writes).toHaveLength(3);
    s.getState().disconnect();
    expect(writes).toHaveLength(3);
    vi.restoreAllMocks();
  });
});
