import type { Mock } from 'vitest';
import { countedSize, flushPromises } from '@ladder/state/testing';
import { createLadderController } from './controller';
import { fakeLadderDeps } from './fakeLadderDeps';
import { readLadderParams } from '@ladder/state/params';
import { createLadderWindowStore } from '@ladder/state/store';
import { LADDER_TIMERS, systemClock } from '@ladder/state/timers';
import type { LadderDeps } from './deps';
import * as own from '@ladder/state/ownOrders';

const POPUP = '?token=TOK&opp=OPP&cond=COND&popup=true&title=Ev%20%E2%80%94%20M%20%C2%B7%20Sim';

function setup(search = POPUP, overrides: Partial<LadderDeps> = {}, layout = {}) {
  const fake = fakeLadderDeps(overrides, layout);
  const store = createLadderWindowStore(
    { logDiag: fake.deps.logDiag, matchedNetOfFailed: (_l, _id, m) => m },
    readLadderParams(search),
  );
  const controller = createLadderController({ store, deps: fake.deps, clock: systemClock });
  return { ...fake, store, controller };
}

/** Wraps a spy so each call records its time. */
function stamped(spy: Mock, t0: number, label: (args: unknown[]) => string, into: string[]) {
  const inner = spy.getMockImplementation() as ((...a: unknown[]) => unknown) | undefined;
  spy.mockImplementation((...args: unknown[]) => {
    into.push(`${Date.now() - t0} ${label(args)}`);
    return inner?.(...args);
  });
}

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('timers over simulated minutes', () => {
  it('a popup connects at 300 ms, warms up on the live book with its cap, then polls while connected', async () => {
    const { controller, deps, trading, bookCalls } = setup();
    const t0 = Date.now();
    const seen: string[] = [];
    stamped(trading.refreshPositions as Mock, t0, () => 'positions', seen);
    stamped(trading.fetchOpenOrders as Mock, t0, (a) => `orders ${a.join(' ')}`, seen);
    stamped(vi.mocked(deps.warmUpSigning), t0, (a) => `warmUp ${(a[0] as string[]).join(',')}`, seen);
    controller.start();
    await vi.advanceTimersByTimeAsync(299);
    expect(bookCalls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(bookCalls).toEqual([['connect', 'TOK']]);
    const beforeLoad = bookCalls.length;
    await vi.advanceTimersByTimeAsync(200 + LADDER_TIMERS.warmUpCap - 1);
    expect(bookCalls.length).toBe(beforeLoad);
    await vi.advanceTimersByTimeAsync(1);
    expect(bookCalls.at(-1)).toEqual(['carregarVolumeHistorico', 'COND', 'OPP']);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(seen).toEqual([
      '0 positions',
      '300 positions',
      '300 orders false',
      '500 warmUp TOK,OPP',
      '10300 orders true 9000',
      '20300 positions',
      '20300 orders true 9000',
      '30300 orders true 9000',
      '40300 positions',
      '40300 orders true 9000',
      '50300 orders true 9000',
      '60300 positions',
      '60300 orders true 9000',
    ]);
    expect(trading.startUserChannel).toHaveBeenCalledTimes(1);
    expect(vi.mocked(deps.oppositeVolumeSocket)).toHaveBeenCalledTimes(1);
    expect(vi.mocked(deps.oppositeVolumeSocket).mock.calls[0][0]).toBe('OPP');
  });

  it.each([
    { case: 'not a popup', search: '?token=TOK&opp=OPP&cond=COND' },
    { case: 'a popup without a token', search: '?popup=true&opp=OPP' },
  ])('no auto-connect when $case', async ({ search }) => {
    const { controller, bookCalls } = setup(search);
    controller.start();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(bookCalls).toEqual([]);
  });

  it('no auto-connect when the book is already connected', async () => {
    const { controller, deps, bookCalls } = setup();
    deps.book.getState().connect('TOK');
    bookCalls.length = 0;
    controller.start();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(bookCalls.filter((c) => c[0] === 'connect')).toEqual([]);
  });

  it('a warm-up that finishes early loads the volume at once', async () => {
    const { controller, bookCalls } = setup(POPUP, { warmUpSigning: vi.fn(async () => {}) });
    controller.start();
    await vi.advanceTimersByTimeAsync(500);
    expect(bookCalls).toEqual([
      ['connect', 'TOK'],
      ['carregarVolumeHistorico', 'COND', 'OPP'],
    ]);
  });

  it('the volume history loads again each time the book becomes live, not on every other change', async () => {
    const { controller, book, bookCalls } = setup(POPUP, { warmUpSigning: vi.fn(async () => {}) });
    const loads = () => bookCalls.filter((c) => c[0] === 'carregarVolumeHistorico').length;
    controller.start();
    await vi.advanceTimersByTimeAsync(500);
    expect(loads()).toBe(1);
    book.setState({ bookStatus: 'connecting' });
    await vi.advanceTimersByTimeAsync(1_000);
    expect(loads()).toBe(1);
    book.setState({ bookStatus: 'live' });
    await vi.advanceTimersByTimeAsync(0);
    expect(loads()).toBe(2);
    book.setState({ isConnected: true });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(loads()).toBe(2);
  });

  it('a token changed during a pending warm-up warms the new one under its own cap', async () => {
    const { controller, deps, store, bookCalls } = setup();
    controller.start();
    await vi.advanceTimersByTimeAsync(1_000);
    store.getState().setTokenId('NEW');
    await vi.advanceTimersByTimeAsync(LADDER_TIMERS.warmUpCap);
    expect(vi.mocked(deps.warmUpSigning).mock.calls).toEqual([[['TOK', 'OPP']], [['NEW', 'OPP']]]);
    // The old token's cap passed while the window showed the new one: only the new one's history loads.
    expect(bookCalls.filter((c) => c[0] === 'carregarVolumeHistorico')).toHaveLength(1);
  });

  it('without opp: no opposite-volume socket and no volume load', async () => {
    const { controller, deps, bookCalls } = setup('?token=TOK&cond=COND&popup=true');
    controller.start();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(vi.mocked(deps.oppositeVolumeSocket)).not.toHaveBeenCalled();
    expect(vi.mocked(deps.warmUpSigning)).toHaveBeenCalledWith(['TOK']);
    expect(bookCalls).toEqual([['connect', 'TOK']]);
  });

  it('nothing is scheduled after a disconnect, nor after an unmount', async () => {
    const closeUser = vi.fn();
    const closeOpp = vi.fn();
    const { controller, trading, bookCalls } = setup(POPUP, { oppositeVolumeSocket: vi.fn(() => closeOpp) });
    (trading.startUserChannel as Mock).mockReturnValue(closeUser);
    controller.start();
    await vi.advanceTimersByTimeAsync(4_000);
    controller.toggleConnection();
    expect([closeUser, closeOpp].map((f) => f.mock.calls.length)).toEqual([1, 1]);
    expect(vi.getTimerCount()).toBe(0);
    const calls = (trading.fetchOpenOrders as Mock).mock.calls.length;
    await vi.advanceTimersByTimeAsync(60_000);
    expect((trading.fetchOpenOrders as Mock).mock.calls.length).toBe(calls);

    controller.toggleConnection();
    await vi.advanceTimersByTimeAsync(1_000);
    controller.stop();
    expect(vi.getTimerCount()).toBe(0);
    expect(bookCalls.at(-1)).toEqual(['disconnect']);
  });

  it('a strict-mode double mount warms up once and connects once', async () => {
    const { controller, deps, bookCalls } = setup();
    controller.start();
    controller.stop();
    controller.start();
    await vi.advanceTimersByTimeAsync(600);
    controller.stop();
    controller.start();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(vi.mocked(deps.warmUpSigning)).toHaveBeenCalledTimes(1);
    expect(bookCalls.filter((c) => c[0] === 'carregarVolumeHistorico')).toHaveLength(1);
    expect(vi.mocked(deps.setWindowTitle)).toHaveBeenCalledWith('Ev — M · Sim');
  });
});

describe('account discovery', () => {
  it('with key and credentials: funder, label with the nickname, then positions', async () => {
    const { controller, deps, store, trading } = setup(POPUP, {
      hasSigningKey: vi.fn(async () => true),
      hasL2Creds: vi.fn(async () => true),
      nicknameOf: vi.fn(async () => 'trader'),
    });
    controller.start();
    await flushPromises();
    expect(store.getState().funder).toBe('0x1234567890abcdef1234567890abcdef12345678');
    expect(vi.mocked(deps.setDiagLabel).mock.calls).toEqual([['0x1234…5678'], ['0x1234…5678 trader']]);
    expect((trading.refreshPositions as Mock).mock.calls.length).toBe(2);
  });

  it.each([
    { case: 'without a key', key: false, creds: true },
    { case: 'without credentials', key: true, creds: false },
  ])('$case the funder stays unknown', async ({ key, creds }) => {
    const { controller, deps, store } = setup(POPUP, {
      hasSigningKey: vi.fn(async () => key),
      hasL2Creds: vi.fn(async () => creds),
    });
    controller.start();
    await flushPromises();
    expect(vi.mocked(deps.funderOf)).not.toHaveBeenCalled();
    expect(store.getState().funder).toBeNull();
  });

  it('a token changed in place clears the dead ids and registries and reads the P&L cache again', async () => {
    const { controller, deps, store } = setup();
    controller.start();
    store.getState().markDead('x');
    store.getState().seedUnplacedOrder({ id: 'y', size_matched: 2 });
    store.getState().setTokenId('OTHER');
    expect(own.deadIds(store.getState()).size).toBe(0);
    expect(countedSize(store.getState())).toBe(0);
    expect(vi.mocked(deps.readPnlCache).mock.calls).toEqual([['COND'], ['COND']]);
    expect(vi.mocked(deps.rememberLadderToken).mock.calls).toEqual([['TOK'], ['OTHER']]);
  });

  it("a market changed in place saves the old fills seen under their own market and reads the new one's", async () => {
    const stored = new Map([
      ['COND', new Map([['t1:o1', { q: 10, p: 0.5, t: true, em: 1 }]])],
      ['COND2', new Map([['t2:o2', { q: 4, p: 0.3, t: false, em: 2 }]])],
    ]);
    const calls: string[] = [];
    const { controller, store } = setup(POPUP, {
      fillsSeen: {
        purgeExpired: () => {},
        read: (cond) => (calls.push(`read ${cond}`), new Map(stored.get(cond))),
        saveSoon: (cond, map) => calls.push(`save ${cond} ${[...map.keys()].join(',')}`),
        flush: () => calls.push('flush'),
      },
    });
    controller.start();
    await flushPromises();
    expect(calls[0]).toBe('read COND');
    store.getState().setFillsSeen(new Map([...store.getState().fillsSeen, ['t3:o3', { q: 1, p: 0.5, t: true, em: 3 }]]));
    calls.length = 0;
    store.getState().setParams({ ...store.getState().params, token: 'TOK2', cond: 'COND2' });
    expect(calls.slice(0, 2)).toEqual(['flush', 'read COND2']);
    expect([...store.getState().fillsSeen.keys()]).toEqual(['t2:o2']);
    // Nothing of the old market is ever saved under the new one.
    expect(calls.filter((c) => c.startsWith('save COND2')).every((c) => c === 'save COND2 t2:o2')).toBe(true);
  });

  it('reads the fee descriptor from the cache, then the market, and logs it', async () => {
    const fd = { r: 0.02, e: 1, to: true };
    const { controller, deps, store } = setup(POPUP, { marketFee: vi.fn(async () => fd) });
    controller.start();
    await flushPromises();
    expect(vi.mocked(deps.cachedMarketFee)).toHaveBeenCalledWith('COND');
    expect(store.getState().feeDescriptor).toEqual(fd);
    expect(vi.mocked(deps.logDiag)).toHaveBeenCalledWith('taxa.mercado', { fd, transporte: 'direct' });
  });
});

describe('resting-order alert', () => {
  const resting = { id: 'r1', asset_id: 'TOK', side: 'BUY', price: '0.4', original_size: '10', size_matched: '0' };

  it('ticks every second, blinks past the threshold, sounds once, and restarts on acknowledgement', async () => {
    const { controller, deps, store } = setup('?token=TOK&opp=OPP&cond=COND', {}, { avisoPlantadaSeg: 3 });
    controller.start();
    store.setState({ serverOrders: [resting] });
    await vi.advanceTimersByTimeAsync(2_000);
    expect(store.getState().plantadaVelha).toBe(false);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(store.getState().plantadaVelha).toBe(true);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(vi.mocked(deps.playAlertSound)).toHaveBeenCalledTimes(1);
    expect(vi.mocked(deps.logDiag)).toHaveBeenCalledWith('plantada.velha', { quantas: 1, apos: 3 });
    controller.onReconhecerPlantada();
    expect(store.getState().plantadaVelha).toBe(false);
    expect(vi.mocked(deps.logDiag)).toHaveBeenCalledWith('plantada.vista', { apos: 3 });
    await vi.advanceTimersByTimeAsync(2_000);
    expect(store.getState().plantadaVelha).toBe(false);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(store.getState().plantadaVelha).toBe(true);
    expect(vi.mocked(deps.playAlertSound)).toHaveBeenCalledTimes(2);
  });

  it('a threshold of 0 stops the blink at once and the ticker', async () => {
    const { controller, store, setLayout } = setup('?token=TOK&opp=OPP', {}, { avisoPlantadaSeg: 1, sound: false });
    controller.start();
    store.setState({ serverOrders: [resting] });
    await vi.advanceTimersByTimeAsync(1_000);
    expect(store.getState().plantadaVelha).toBe(true);
    setLayout({ avisoPlantadaSeg: 0 });
    expect(store.getState().plantadaVelha).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('diagnostics copy', () => {
  it.each([
    { case: 'copied, safe wallet', copied: true, type: async () => 2, carteira: 'metamask-safe', title: 'Diagnóstico copiado' },
    {
      case: 'refused, unreadable credentials',
      copied: false,
      type: async () => Promise.reject(new Error('x')),
      carteira: '?',
      title: 'Diagnóstico no console',
    },
  ])('$case', async ({ copied, type, carteira, title }) => {
    const { controller, deps, store } = setup(POPUP, {
      copyDiagnostics: vi.fn(async () => copied),
      signatureType: vi.fn(type),
    });
    store.getState().setPosition({ size: 5, avgPrice: 0.4, oppSize: 0, oppAvg: 0 });
    await controller.copyDiagnostics({ tick: 0.01, linhas: 99, agrupado: false });
    expect(vi.mocked(deps.copyDiagnostics).mock.calls[0][0]).toEqual({
      build: 'build-test',
      versao: '0.1.26',
      armazenamentoKB: 12,
      carteira,
      mercado: 'COND',
      transporte: 'direct',
      ws: 'offline',
      book: { eventos: 0, ultimoHaMs: 0 },
      grade: { tick: 0.01, linhas: 99, agrupado: false },
      posicao: { back: 5, backMed: 0.4, lay: 0, layMed: 0 },
      realizado: 0,
      realizadoExibido: 0,
      taxaSessao: 0,
      // Whether the fills seen cover every fee is not decided yet: the shown figure is approximate.
      fillsSemLado: 1,
      taxaCobertura: 'undecided',
    });
    expect(vi.mocked(deps.toast).mock.calls[0][0].title).toBe(title);
  });

  it.each([
    { case: 'fees shown', showFees: true, exibido: 4.9, taxa: 0.1 },
    { case: 'fees hidden', showFees: false, exibido: 5, taxa: 0 },
  ])("carries the window's own realized figures: $case", async ({ showFees, exibido, taxa }) => {
    const { controller, deps, store } = setup(POPUP, { copyDiagnostics: vi.fn(async () => true) }, { showFees });
    store.setState({
      realized: 5,
      feeCoverage: true,
      feeDescriptor: { r: 0.04, e: 1, to: true },
      fillsSeen: new Map([['t1:o1', { q: 10, p: 0.5, t: true, a: 'TOK', s: 'BUY', em: Date.now() }]]),
    });
    await controller.copyDiagnostics({ tick: 0.01, linhas: 99, agrupado: false });
    const context = vi.mocked(deps.copyDiagnostics).mock.calls[0][0];
    expect(context).toMatchObject({ realizado: 5, fillsSemLado: 0, taxaCobertura: true });
    expect(context.realizadoExibido).toBeCloseTo(exibido, 9);
    expect(context.taxaSessao).toBeCloseTo(taxa, 9);
  });
});

it('toggleConnection without a token shows the invalid-token notice', () => {
  const { controller, deps, bookCalls } = setup('?popup=true');
  controller.toggleConnection();
  expect(bookCalls).toEqual([]);
  expect(vi.mocked(deps.toast)).toHaveBeenCalledWith({
    title: 'Erro',
    description: 'Insira um Token ID válido.',
    variant: 'destructive',
  });
});

it.each([
  { perWindow: false, from: 'cotas', expectLayout: 'stake', expectWindow: null },
  { perWindow: true, from: 'liability', expectLayout: 'liability', expectWindow: 'cotas' },
])('the value-mode shortcut cycles (per window: $perWindow)', ({ perWindow, from, expectLayout, expectWindow }) => {
  const { controller, deps, store } = setup(POPUP, {}, { valorPorJanela: perWindow, valueMode: from });
  controller.cycleValueMode();
  expect(deps.readLayout().valueMode).toBe(expectLayout);
  expect(store.getState().windowValueMode).toBe(expectWindow);
});

it('turning the per-window value mode off clears the window mode; the sound toggle plays the test sound only when it turns on', () => {
  const { controller, deps, store, setLayout } = setup(POPUP, {}, { valorPorJanela: true });
  controller.start();
  controller.onSetValueMode('stake');
  expect(store.getState().windowValueMode).toBe('stake');
  setLayout({ valorPorJanela: false });
  expect(store.getState().windowValueMode).toBeNull();
  controller.onToggleSound();
  controller.onToggleSound();
  expect([deps.readLayout().sound, vi.mocked(deps.playTestSound).mock.calls.length]).toEqual([true, 1]);
  controller.stop();
});
