import { flushPromises } from '@ladder/window/testing';
import { readLadderParams } from '@ladder/window/params';
import { createLadderWindowStore } from '@ladder/window/store';
import { LADDER_TIMERS, systemClock } from '@ladder/window/timers';
import { markLocalRealizedChange, realizedReadingFilter } from '@ladder/math/realizedFilter';
import type { Fill, FillSeenEntry, OpenOrderRow } from '@ladder/math/records';
import type { MarketPnl } from '@ladder/rest/pnl';
import type { SharedOpenOrders } from '@ladder/rest/sharedOpenOrders';
import { createPositionsEngine, type PositionReads } from './engine';

const T0 = 1_000_000_000;

/** A promise the test settles by hand. */
function gate<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const pnl = (over: Partial<MarketPnl> = {}): MarketPnl => ({
  positions: [],
  realized: 0,
  fills: [],
  approx: false,
  taxaConhecida: false,
  ...over,
});
const row = (token: string, size: number | string, avg: number | string | undefined) => ({
  token_id: token,
  size,
  avg_price: avg,
});
const order = (id: string, asset: string, matched = '0'): OpenOrderRow => ({
  id,
  asset_id: asset,
  side: 'BUY',
  price: '0.5',
  original_size: '10',
  size_matched: matched,
});
const fill = (over: Partial<Fill> = {}): Fill => ({ time: T0 / 1000, asset: 'TOK', side: 'BUY', size: 10, price: 0.5, ...over });

function setup(opts: { funder?: string | null; search?: string; showFees?: boolean } = {}) {
  const log: [string, unknown][] = [];
  const toasts: unknown[] = [];
  const store = createLadderWindowStore(
    { logDiag: () => {}, matchedNetOfFailed: (_l, _id, m) => m },
    readLadderParams(opts.search ?? '?token=TOK&opp=OPP&cond=COND'),
  );
  store.getState().setFunder(opts.funder === undefined ? '0xFUNDER' : opts.funder);
  const reads = {
    sharedOpenOrders: vi.fn<PositionReads['sharedOpenOrders']>(async () => ({ ordens: [], fonte: 'propria' })),
    centralOpenOrders: vi.fn<PositionReads['centralOpenOrders']>(async () => []),
    marketPnl: vi.fn<PositionReads['marketPnl']>(async () => pnl()),
    centralPositions: vi.fn<PositionReads['centralPositions']>(async () => []),
  };
  const writePnlCache = vi.fn();
  let showFees = opts.showFees ?? false;
  const engine = createPositionsEngine({
    store,
    clock: systemClock,
    timers: LADDER_TIMERS,
    reads,
    logDiag: (tag, data) => log.push([tag, data]),
    toast: (t) => toasts.push(t),
    texts: () => ({ erroBuscarOrdens: 'Erro ao buscar ordens' }),
    showFees: () => showFees,
    currentPrice: () => 0.5,
    writePnlCache,
  });
  engine.start();
  const tags = (tag: string) => log.filter(([t]) => t === tag).map(([, d]) => d);
  return { store, reads, engine, log, tags, toasts, writePnlCache, setShowFees: (on: boolean) => (showFees = on) };
}

beforeEach(() => {
  vi.useFakeTimers({ now: T0 });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('open-orders throttle', () => {
  it('folds three requests within 100 ms into two readings at least 500 ms apart, and logs what it folded', async () => {
    const { engine, reads, tags } = setup();
    const starts: number[] = [];
    const first = gate<SharedOpenOrders>();
    reads.sharedOpenOrders.mockImplementationOnce(() => (starts.push(Date.now() - T0), first.promise));
    reads.sharedOpenOrders.mockImplementation(async () => (starts.push(Date.now() - T0), { ordens: [], fonte: 'propria' }));
    engine.requestOrdersRefresh();
    await vi.advanceTimersByTimeAsync(50);
    engine.requestOrdersRefresh();
    await vi.advanceTimersByTimeAsync(50);
    engine.requestOrdersRefresh();
    await vi.advanceTimersByTimeAsync(100);
    first.resolve({ ordens: [], fonte: 'propria' });
    await flushPromises();
    // A request while the timer waits adds nothing.
    engine.requestOrdersRefresh();
    await vi.advanceTimersByTimeAsync(2_000);
    expect(starts).toEqual([0, 500]);
    expect(tags('ordens.lidas').map((d) => (d as { represadas: number }).represadas)).toEqual([2, 0]);
  });

  it.each([
    ['failed', (g: ReturnType<typeof gate<SharedOpenOrders>>) => g.reject(new Error('boom'))],
    ['answered', (g: ReturnType<typeof gate<SharedOpenOrders>>) => g.resolve({ ordens: [], fonte: 'propria' })],
  ])('a %s reading frees the throttle for the next request', async (_name, settle) => {
    const { engine, reads } = setup();
    const g = gate<SharedOpenOrders>();
    reads.sharedOpenOrders.mockImplementationOnce(() => g.promise);
    engine.requestOrdersRefresh();
    settle(g);
    await flushPromises();
    await vi.advanceTimersByTimeAsync(600);
    engine.requestOrdersRefresh();
    await flushPromises();
    expect(reads.sharedOpenOrders).toHaveBeenCalledTimes(2);
    expect(engine.throttle.emVoo).toBe(false);
  });

  it('a late-dropped reading leaves the throttle to the newer one, which frees it', async () => {
    const { engine, reads } = setup();
    const old = gate<SharedOpenOrders>();
    reads.sharedOpenOrders.mockImplementationOnce(() => old.promise);
    void engine.fetchOpenOrders(true);
    void engine.fetchOpenOrders(true);
    await flushPromises();
    old.resolve({ ordens: [], fonte: 'propria' });
    await flushPromises();
    expect(engine.throttle.emVoo).toBe(false);
    await vi.advanceTimersByTimeAsync(600);
    engine.requestOrdersRefresh();
    await flushPromises();
    expect(reads.sharedOpenOrders).toHaveBeenCalledTimes(3);
  });
});

describe('reading open orders', () => {
  it('drops a late answer with ordens.atrasada and keeps the newer list', async () => {
    const { engine, reads, store, tags } = setup();
    const old = gate<SharedOpenOrders>();
    reads.sharedOpenOrders
      .mockImplementationOnce(() => old.promise)
      .mockImplementationOnce(async () => ({ ordens: [order('new', 'TOK')], fonte: 'outra-janela' }));
    const a = engine.fetchOpenOrders(true);
    await engine.fetchOpenOrders(true);
    old.resolve({ ordens: [order('old', 'TOK'), order('x', 'OPP')], fonte: 'propria' });
    await a;
    expect(store.getState().serverOrders.map((o) => o.id)).toEqual(['new']);
    expect(tags('ordens.atrasada')).toEqual([{ seq: 1, atual: 2, n: 2 }]);
    expect(tags('ordens.lidas')).toEqual([{ seq: 2, n: 1, fonte: 'outra-janela', represadas: 0, zumbis: 0 }]);
  });

  it('keeps the pair, seeds unplaced orders before they join my ids, counts dead ones and prunes pending rows by age', async () => {
    const { engine, reads, store, tags } = setup();
    const s = store.getState();
    s.markDead('dead');
    store.setState({
      pending: [
        { id: 'listed', asset_id: 'TOK', price: 0.5, original_size: 10, size_matched: 0, side: 'BUY', _pendingAt: T0 },
        { id: 'p7999', asset_id: 'TOK', price: 0.5, original_size: 10, size_matched: 0, side: 'BUY', _pendingAt: T0 - 7_999 },
        { id: 'p8000', asset_id: 'TOK', price: 0.5, original_size: 10, size_matched: 0, side: 'BUY', _pendingAt: T0 - 8_000 },
      ],
      cancelling: [
        { id: 'c7999', at: T0 - 7_999 },
        { id: 'c8000', at: T0 - 8_000 },
      ],
    });
    reads.sharedOpenOrders.mockResolvedValue({
      ordens: [order('unplaced', 'TOK', '4'), order('listed', 'OPP'), order('dead', 'TOK'), order('elsewhere', 'OTHER')],
      fonte: 'propria',
    });
    await engine.fetchOpenOrders();
    const after = store.getState();
    expect(after.serverOrders.map((o) => o.id)).toEqual(['unplaced', 'listed', 'dead']);
    // Seeded at what it had matched: later events of it count only new shares.
    expect(after.counted.get('unplaced')).toBe(4);
    expect(after.myOrderIds.has('unplaced') && after.myOrderIds.has('elsewhere')).toBe(true);
    expect(after.pending.map((r) => r.id)).toEqual(['p7999']);
    expect(after.cancelling.map((c) => c.id)).toEqual(['c7999']);
    expect(tags('ordens.lidas')).toEqual([{ seq: 1, n: 3, fonte: 'propria', represadas: 0, zumbis: 1 }]);
  });

  it('reads the vendor list without a funder', async () => {
    const { engine, reads, store } = setup({ funder: null });
    reads.centralOpenOrders.mockResolvedValue([order('v', 'TOK')]);
    await engine.fetchOpenOrders();
    expect(reads.sharedOpenOrders).not.toHaveBeenCalled();
    expect(store.getState().serverOrders.map((o) => o.id)).toEqual(['v']);
  });

  it.each([
    [false, 1],
    [true, 0],
  ])('a failed reading (silent %s) keeps the previous list and shows %i notifications', async (silent, n) => {
    const { engine, reads, store, toasts } = setup();
    reads.sharedOpenOrders.mockResolvedValueOnce({ ordens: [order('a', 'TOK')], fonte: 'propria' });
    await engine.fetchOpenOrders(true);
    reads.sharedOpenOrders.mockRejectedValueOnce(new Error('HTTP 500'));
    await engine.fetchOpenOrders(silent);
    expect(store.getState().serverOrders.map((o) => o.id)).toEqual(['a']);
    expect(toasts).toEqual(
      Array(n).fill({ title: 'Erro ao buscar ordens', description: 'HTTP 500', variant: 'destructive' }),
    );
  });
});

describe('first open-orders list signal', () => {
  const settled = async (p: Promise<void>) => {
    let done = false;
    void p.then(() => (done = true));
    await flushPromises();
    return done;
  };

  it('is not given by a late answer; it is by the applied one, and by a failure; anew after a pair change', async () => {
    const { engine, reads, store } = setup();
    const old = gate<SharedOpenOrders>();
    const newer = gate<SharedOpenOrders>();
    reads.sharedOpenOrders.mockImplementationOnce(() => old.promise).mockImplementationOnce(() => newer.promise);
    void engine.fetchOpenOrders(true);
    void engine.fetchOpenOrders(true);
    old.resolve({ ordens: [], fonte: 'propria' });
    expect(await settled(engine.firstOrdersList())).toBe(false);
    newer.resolve({ ordens: [], fonte: 'propria' });
    expect(await settled(engine.firstOrdersList())).toBe(true);

    for (const search of ['?token=TOK2&opp=OPP&cond=COND', '?token=TOK2&opp=OPP&cond=COND2']) {
      store.getState().setParams(readLadderParams(search));
      expect(await settled(engine.firstOrdersList())).toBe(false);
      reads.sharedOpenOrders.mockRejectedValueOnce(new Error('down'));
      await engine.fetchOpenOrders(true);
      expect(await settled(engine.firstOrdersList())).toBe(true);
    }
  });

  it('a reading started before a pair change does not give the new pair its signal', async () => {
    const { engine, reads, store } = setup();
    const g = gate<SharedOpenOrders>();
    reads.sharedOpenOrders.mockImplementationOnce(() => g.promise);
    void engine.fetchOpenOrders(true);
    store.getState().setParams(readLadderParams('?token=TOK2&opp=OPP2&cond=C2'));
    g.resolve({ ordens: [], fonte: 'propria' });
    expect(await settled(engine.firstOrdersList())).toBe(false);
  });
});
