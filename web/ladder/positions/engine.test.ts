import { countedIn, flushPromises, seedOwnOrders } from '@ladder/state/testing';
import { readLadderParams } from '@ladder/state/params';
import { createLadderWindowStore } from '@ladder/state/store';
import { LADDER_TIMERS, systemClock } from '@ladder/state/timers';
import { markLocalRealizedChange, realizedReadingFilter } from '@ladder/math/realizedFilter';
import type { Fill, FillSeenEntry, OpenOrderRow } from '@ladder/math/records';
import type { MarketPnl } from '@ladder/rest/pnl';
import type { SharedOpenOrders } from '@ladder/rest/sharedOpenOrders';
import { createPositionsEngine, type PositionReads } from './engine';
import * as own from '@ladder/state/ownOrders';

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

function setup(
  opts: { funder?: string | null; search?: string; showFees?: boolean; afterClickPath?: (run: () => void) => void } = {},
) {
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
    afterClickPath: opts.afterClickPath,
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

  it('the reading held back behind one in flight waits, when that one ends during a click, until the order is out', async () => {
    const held: (() => void)[] = [];
    let clicking = false;
    const { engine, reads } = setup({ afterClickPath: (run) => (clicking ? void held.push(run) : run()) });
    const first = gate<SharedOpenOrders>();
    reads.sharedOpenOrders.mockImplementationOnce(() => first.promise);
    engine.requestOrdersRefresh();
    engine.requestOrdersRefresh();
    await vi.advanceTimersByTimeAsync(600);
    clicking = true;
    first.resolve({ ordens: [], fonte: 'propria' });
    await vi.advanceTimersByTimeAsync(1_000);
    expect(reads.sharedOpenOrders).toHaveBeenCalledTimes(1);
    clicking = false;
    for (const run of held.splice(0)) run();
    await flushPromises();
    expect(reads.sharedOpenOrders).toHaveBeenCalledTimes(2);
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
    seedOwnOrders(store, {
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
    expect(countedIn(after, 'unplaced')).toBe(4);
    expect(own.isClaimed(after, 'unplaced') && own.isClaimed(after, 'elsewhere')).toBe(true);
    expect(own.pendingRows(after).map((r) => r.id)).toEqual(['p7999']);
    expect(own.cancellingEntries(after).map((c) => c.id)).toEqual(['c7999']);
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
    expect(toasts).toEqual(Array(n).fill({ title: 'Erro ao buscar ordens', description: 'HTTP 500', variant: 'destructive' }));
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

describe('reading positions', () => {
  const held = (size: number, before: number, until = T0 + 90_000) => ({
    pos: { size, avgPrice: 0.5, oppSize: 0, oppAvg: 0 },
    before: { size: before, avgPrice: 0.5, oppSize: 0, oppAvg: 0 },
    until,
    kind: 'fill',
    orderId: 'o1',
  });

  it.each([
    ['no token', '?opp=OPP&cond=COND', '0xF'],
    ['no funder', '?token=TOK&opp=OPP&cond=COND', null],
  ])('reads nothing with %s', async (_n, search, funder) => {
    const { engine, reads } = setup({ search, funder });
    await engine.refreshPositions();
    expect(reads.marketPnl).not.toHaveBeenCalled();
    expect(reads.centralPositions).not.toHaveBeenCalled();
  });

  it('a reading asked 2 s after a local fill runs once, 8.5 s after the fill, however many are asked', async () => {
    const { engine, reads, store } = setup();
    store.setState({ lastLocalFill: Date.now() });
    const at: number[] = [];
    reads.marketPnl.mockImplementation(async () => (at.push(Date.now() - T0), pnl()));
    for (const t of [2_000, 3_000, 5_000, 7_900]) {
      await vi.advanceTimersByTimeAsync(t - (Date.now() - T0));
      void engine.refreshPositions();
    }
    await vi.advanceTimersByTimeAsync(20_000);
    expect(at).toEqual([8_500]);
  });

  it('readings due on their own timers while a click prepares its order wait until the order is on its way', async () => {
    const held: (() => void)[] = [];
    const { engine, reads, store } = setup({ afterClickPath: (run) => void held.push(run) });
    store.setState({ lastLocalFill: Date.now() });
    void engine.refreshPositions();
    engine.requestOrdersRefresh();
    await flushPromises();
    engine.requestOrdersRefresh();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(reads.marketPnl).not.toHaveBeenCalled();
    expect(reads.sharedOpenOrders).toHaveBeenCalledTimes(1);
    for (const run of held.splice(0)) run();
    await flushPromises();
    expect(reads.marketPnl).toHaveBeenCalledTimes(1);
    expect(reads.sharedOpenOrders).toHaveBeenCalledTimes(2);
  });

  it('a fill during the reading defers it after the fill list is taken, without touching the position', async () => {
    const { engine, reads, store } = setup();
    const g = gate<MarketPnl>();
    reads.marketPnl.mockImplementationOnce(() => g.promise);
    const run = engine.refreshPositions();
    store.setState({ lastLocalFill: Date.now() });
    g.resolve(pnl({ positions: [row('TOK', 5, 0.4)], fills: [fill()] }));
    await run;
    expect(store.getState().position).toBeNull();
    expect(store.getState().fills).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(8_500);
    expect(reads.marketPnl).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['both sides', [row('TOK', '10', '0.4'), row('OPP', 3, 0.7)], { size: 10, avgPrice: 0.4, oppSize: 3, oppAvg: 0.7 }],
    ['a side by asset', [{ asset: 'OPP', size: 2, avg_price: 0.3 }], { size: 0, avgPrice: 0, oppSize: 2, oppAvg: 0.3 }],
    ['zero size and unparsed average give no side', [row('TOK', 0, 0.4), row('OPP', 3, 'x')], null],
    ['another token only', [row('ELSE', 5, 0.5)], null],
  ])('rows give sides: %s', async (_n, positions, want) => {
    const { engine, reads, store } = setup();
    reads.marketPnl.mockResolvedValue(pnl({ positions: positions as MarketPnl['positions'] }));
    await engine.refreshPositions();
    expect(store.getState().position).toEqual(want);
    expect(store.getState().pnlKnown).toBe(true);
  });

  it('without cond reads the vendor positions with no realized figure', async () => {
    const { engine, reads, store, writePnlCache } = setup({ search: '?token=TOK&opp=OPP' });
    store.setState({ realized: 7 });
    reads.centralPositions.mockResolvedValue([{ token_id: 'TOK', size: '4', avg_price: '0.6' }]);
    await engine.refreshPositions();
    expect(reads.centralPositions).toHaveBeenCalledWith('0xFUNDER');
    expect(store.getState().position).toEqual({ size: 4, avgPrice: 0.6, oppSize: 0, oppAvg: 0 });
    expect(store.getState().realized).toBe(7);
    expect(writePnlCache).not.toHaveBeenCalled();
  });

  it('a late answer changes nothing: position, realized, fill list and approx mark of the newer reading stay', async () => {
    const { engine, reads, store } = setup();
    const old = gate<MarketPnl>();
    reads.marketPnl
      .mockImplementationOnce(() => old.promise)
      .mockResolvedValueOnce(
        pnl({ positions: [row('TOK', 20, 0.5)], realized: 3, fills: [fill({ hash: 'new' })], approx: false }),
      );
    const a = engine.refreshPositions();
    await engine.refreshPositions();
    old.resolve(pnl({ positions: [row('TOK', 5, 0.5)], realized: 1, fills: [fill({ hash: 'old' })], approx: true }));
    await a;
    const s = store.getState();
    expect([s.position?.size, s.realized, s.fills.map((f) => f.hash), s.approx]).toEqual([20, 3, ['new'], false]);
  });

  it('a failed reading keeps every figure', async () => {
    const { engine, reads, store } = setup();
    reads.marketPnl.mockResolvedValueOnce(pnl({ positions: [row('TOK', 5, 0.5)], realized: 2, approx: true }));
    await engine.refreshPositions();
    const before = store.getState();
    reads.marketPnl.mockRejectedValueOnce(new Error('HTTP 500'));
    await engine.refreshPositions();
    const after = store.getState();
    expect([after.position, after.realized, after.approx]).toEqual([before.position, before.realized, before.approx]);
  });

  it('the hold keeps the shown position while the server shows the old size, and ends once it shows the fill', async () => {
    const { engine, reads, store } = setup();
    store.setState({ hold: held(15, 5), position: { size: 15, avgPrice: 0.5, oppSize: 0, oppAvg: 0 } });
    reads.marketPnl.mockResolvedValueOnce(pnl({ positions: [row('TOK', 5, 0.5)] }));
    await engine.refreshPositions();
    expect([store.getState().position?.size, store.getState().hold?.kind]).toEqual([15, 'fill']);
    expect(store.getState().lastServerApplication).toBe(0);
    reads.marketPnl.mockResolvedValueOnce(pnl({ positions: [row('TOK', 15, 0.5)] }));
    await engine.refreshPositions();
    expect([store.getState().position?.size, store.getState().hold]).toEqual([15, null]);
    expect(store.getState().lastServerApplication).toBe(Date.now());
  });

  it.each([
    ['kept while the repaired average is the local one', 10, true],
    ['dropped once the server size differs and its average wins', 12, false],
  ])('local average flag %s', async (_n, serverSize, flag) => {
    const { engine, reads, store } = setup();
    store.setState({ position: { size: 10, avgPrice: 0.42, oppSize: 0, oppAvg: 0 }, localAverage: { prim: true, opp: false } });
    reads.marketPnl.mockResolvedValue(pnl({ positions: [row('TOK', serverSize, 0.45)] }));
    await engine.refreshPositions();
    expect(store.getState().localAverage.prim).toBe(flag);
  });

  it('12.40 made locally is guarded against zeros for 30 s; later a zero is ignored once and taken when read again', async () => {
    const { engine, reads, store, writePnlCache } = setup();
    store.setState({ realized: 12.4, realizedFilter: markLocalRealizedChange(realizedReadingFilter(), Date.now()) });
    reads.marketPnl.mockResolvedValue(pnl({ realized: 0 }));
    const seen: number[] = [];
    for (const t of [5_000, 29_000, 40_000, 41_000]) {
      await vi.advanceTimersByTimeAsync(t - (Date.now() - T0));
      await engine.refreshPositions();
      seen.push(store.getState().realized);
    }
    expect(seen).toEqual([12.4, 12.4, 12.4, 0]);
    expect(writePnlCache).toHaveBeenLastCalledWith('COND', { position: null, realized: 0, approx: false });
  });

  it('the mark of a local realized change, given through the engine, guards the figure like one set by hand', async () => {
    const { engine, reads, store } = setup();
    store.setState({ realized: 12.4 });
    engine.markLocalRealized();
    expect(store.getState().realizedFilter.pendingSince).toBe(Date.now());
    reads.marketPnl.mockResolvedValue(pnl({ realized: 0 }));
    await vi.advanceTimersByTimeAsync(5_000);
    await engine.refreshPositions();
    expect(store.getState().realized).toBe(12.4);
  });

  it("gives the time the pair's first positions reading was asked for, answered or not; a deferred one is not asked", async () => {
    const { engine, reads, store } = setup();
    store.setState({ lastLocalFill: Date.now() - 1_000 });
    await engine.refreshPositions();
    expect([reads.marketPnl.mock.calls.length, engine.firstPositionsAt()]).toEqual([0, null]);
    await vi.advanceTimersByTimeAsync(7_000);
    const askedAt = Date.now();
    const slow = gate<MarketPnl>();
    reads.marketPnl.mockImplementationOnce(() => slow.promise);
    const a = engine.refreshPositions();
    expect(engine.firstPositionsAt()).toBe(askedAt);
    await vi.advanceTimersByTimeAsync(2_000);
    slow.reject(new Error('HTTP 500'));
    await a;
    await engine.refreshPositions();
    expect(engine.firstPositionsAt()).toBe(askedAt);
    // Another pair starts without one.
    store.getState().setParams(readLadderParams('?token=TOK2&opp=OPP&cond=COND'));
    expect(engine.firstPositionsAt()).toBeNull();
    await engine.refreshPositions();
    expect(engine.firstPositionsAt()).toBe(Date.now());
  });

  it('mergeRestFills keeps a local fill 119 s old, forgets one 121 s old and drops a duplicate of a server fill', () => {
    const { engine, store } = setup();
    const now = Date.now() / 1000;
    const server = fill({ time: now - 30, hash: 'h', size: 7 });
    const local = [
      { id: 'a', fill: fill({ time: now - 119, size: 1 }) },
      { id: 'b', fill: fill({ time: now - 121, size: 2 }) },
      { id: 'c', fill: fill({ time: now - 20, size: 7 }) },
    ];
    store.setState({ localFills: local });
    expect(engine.mergeRestFills([server])).toEqual([server, local[0].fill]);
    expect(store.getState().localFills.map((l) => l.id)).toEqual(['a']);
  });
});

describe('fees and the realized figure shown', () => {
  const fd = { r: 0.1, e: 1, to: true };
  const seen = (over: Partial<FillSeenEntry> = {}): FillSeenEntry => ({
    q: 10,
    p: 0.5,
    t: true,
    a: 'TOK',
    s: 'BUY',
    em: T0,
    ...over,
  });

  it.each([
    ['a first figure of 0 makes live fees count', 0, { realizedPnl: -0.25, pnlApprox: false }],
    ['a first figure of 3.20 marks it approximate', 3.2, { realizedPnl: 3.2, pnlApprox: true }],
  ])('with nothing seen yet, %s', async (_n, first, want) => {
    const { engine, reads, store } = setup({ showFees: true });
    store.getState().setFeeDescriptor(fd);
    reads.marketPnl.mockResolvedValue(pnl({ realized: first }));
    await engine.refreshPositions();
    store.getState().setFillsSeen(new Map([['k', seen()]]));
    expect(engine.figures()).toMatchObject(want);
    expect(store.getState().feeCoverage).toBe(first === 0);
  });

  it.each([
    ['server taker flags', [fill({ taker: true }), fill({ taker: false, hash: 'm' })], 5 - 0.25, false],
    ['a server fill without a flag', [fill({ taker: true }), fill({ size: 4 })], 5 - 0.25, true],
  ])('realizedPnl = realized − fees from %s', async (_n, fills, want, approx) => {
    const { engine, reads, store } = setup({ showFees: true });
    store.getState().setFeeDescriptor(fd);
    reads.marketPnl.mockResolvedValue(pnl({ realized: 5, fills, taxaConhecida: true }));
    await engine.refreshPositions();
    expect(engine.figures().realizedPnl).toBeCloseTo(want, 9);
    expect(engine.figures().pnlApprox).toBe(approx);
  });

  it('with showFees off fees are 0 and nothing is unknown', async () => {
    const { engine, reads, store } = setup({ showFees: false });
    store.getState().setFeeDescriptor(fd);
    reads.marketPnl.mockResolvedValue(pnl({ realized: 5, fills: [fill({ size: 4 })], taxaConhecida: true }));
    await engine.refreshPositions();
    expect(engine.figures()).toMatchObject({ realizedPnl: 5, pnlApprox: false, fees: 0, semLado: 0 });
  });

  it('logs taxa.fonte only when the counts change and pnl.exibido on moves of 0.005', async () => {
    const { engine, reads, store, tags } = setup({ showFees: true });
    store.getState().setFeeDescriptor(fd);
    reads.marketPnl.mockResolvedValue(pnl({ realized: 1, fills: [fill({ taker: false })], taxaConhecida: true }));
    await engine.refreshPositions();
    await engine.refreshPositions();
    expect(tags('taxa.fonte')).toHaveLength(1);
    store.setState({ realized: 1.004 });
    store.setState({ realized: 1.006 });
    expect(tags('pnl.exibido').map((d) => (d as { para: number }).para)).toEqual([0, 1, 1.006]);
  });
});

describe('life with the window', () => {
  it('starts and stops with the controller: after a stop no deferred or throttled reading runs', async () => {
    const { createLadderController } = await import('@ladder/window/controller');
    const { fakeLadderDeps } = await import('@ladder/window/fakeLadderDeps');
    const { engine, reads, store } = setup();
    engine.stop();
    const controller = createLadderController({ store, deps: fakeLadderDeps().deps, clock: systemClock, attached: [engine] });
    controller.start();
    // A new window forgets the account until it reads it again.
    store.setState({ funder: '0xFUNDER', lastLocalFill: Date.now() });
    await engine.refreshPositions();
    await engine.fetchOpenOrders(true);
    engine.requestOrdersRefresh();
    controller.stop();
    await vi.advanceTimersByTimeAsync(30_000);
    expect([reads.marketPnl.mock.calls.length, reads.sharedOpenOrders.mock.calls.length]).toEqual([0, 1]);
  });
});
