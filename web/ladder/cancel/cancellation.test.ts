import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TEXTS_PT } from '@app/texts';
import type { OpenOrderRow } from '@ladder/math/records';
import { buildPriceGrid } from '@ladder/math/priceGrid';
import { createLadderSelectors } from '@ladder/state/selectors';
import { createLadderWindowStore } from '@ladder/state/store';
import { rememberPushConfirmed } from '@ladder/state/registries';
import type { LadderClock } from '@ladder/state/timers';
import { createCancellation, type CancellationDeps } from './cancellation';
import * as own from '@ladder/state/ownOrders';
import { countedIn, seedOwnOrders } from '@ladder/state/testing';

const TOKEN = 't'.repeat(10);
const texts = TEXTS_PT.ladder.avisos;
const oid = (n: number) => `0x${n.toString(16).padStart(64, '0')}`;
const order = (id: string, extra: Partial<OpenOrderRow> = {}): OpenOrderRow => ({
  id,
  asset_id: TOKEN,
  side: 'BUY',
  price: '0.5',
  original_size: '10',
  size_matched: '0',
  ...extra,
});

const clock: LadderClock = {
  now: () => Date.now(),
  set: (run, ms) => setTimeout(run, ms),
  clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

type Script = Record<string, unknown | ((id: string) => unknown)>;

function setup(cancelAnswers: Script, probeAnswers: Script = {}, { tick = 0.01, opp = '' } = {}) {
  const grid = buildPriceGrid(tick, true);
  const logDiag = vi.fn();
  const store = createLadderWindowStore(
    { logDiag, matchedNetOfFailed: (_l, _id, m) => m },
    {
      token: TOKEN,
      title: '',
      popup: false,
      opp,
      oppLabel: '',
      cond: 'c',
      ev: '',
    },
  );
  const selectors = createLadderSelectors(() => Date.now());
  const answer = (script: Script, id: string) => {
    const a = script[id] ?? script['*'];
    const v = typeof a === 'function' ? (a as (id: string) => unknown)(id) : a;
    return v instanceof Error ? Promise.reject(v) : Promise.resolve(v ?? null);
  };
  const deps = {
    store,
    clock,
    logDiag,
    toast: vi.fn(),
    texts: () => texts,
    cancelOne: vi.fn((id: string) => answer(cancelAnswers, id)),
    orderById: vi.fn((id: string) => answer(probeAnswers, id)),
    conferirBook: vi.fn(),
    fetchOpenOrders: vi.fn(),
    requestOrdersRefresh: vi.fn(),
    refreshPositions: vi.fn(),
    visibleOrders: () => selectors.visibleOrders(store.getState()),
    rowOf: (price: number) => grid.snap(price),
  } satisfies CancellationDeps;
  const c = createCancellation(deps);
  const logged = (tag: string) => logDiag.mock.calls.filter(([t]) => t === tag).map(([, d]) => d);
  return { c, deps, store, selectors, logged };
}

const A = oid(0xa);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(() => vi.useRealTimers());

describe('cancelOrders', () => {
  it('a silent answer then a CANCELED probe counts as cancelled, with no notice', async () => {
    const { c, deps, store } = setup({ [A]: { canceled: [], not_canceled: {} } }, { [A]: { status: 'CANCELED' } });
    const [v] = await c.cancelOrders([A]);
    expect(v).toEqual({ id: A, ok: true, motivo: '', forma: 'sonda' });
    expect(own.isDead(store.getState(), A)).toBe(true);
    expect(deps.toast).not.toHaveBeenCalled();
    expect(own.isCancelledByMe(store.getState(), A)).toBe(true);
  });

  it('an "already matched" refusal is dead without a probe or a notice', async () => {
    const { c, deps, store, logged } = setup({ [A]: { not_canceled: { [A.toUpperCase()]: 'Order Already Matched' } } });
    await c.cancelOrders([A]);
    expect(deps.orderById).not.toHaveBeenCalled();
    expect(own.isDead(store.getState(), A)).toBe(true);
    expect(deps.toast).not.toHaveBeenCalled();
    expect(logged('cancel.terminal')).toHaveLength(1);
  });

  it('a probe reading LIVE 3 of 10 shows the order again with a destructive notice', async () => {
    const { c, deps, store } = setup(
      { [A]: { canceled: [] } },
      { [A]: { order: { status: 'LIVE', size_matched: '3', original_size: '10' } } },
    );
    store.setState({ serverOrders: [order(A, { size_matched: '3' })] });
    await c.cancelOrder(A);
    expect(deps.toast).toHaveBeenCalledWith({
      title: texts.sondaCancel.parcialTitulo,
      description: texts.sondaCancel.parcial('3', '10'),
      variant: 'destructive',
    });
    expect(own.cancellingEntries(store.getState())).toEqual([]);
    expect(own.isDead(store.getState(), A)).toBe(false);
    expect(deps.fetchOpenOrders).toHaveBeenCalledWith(false);
    expect(deps.requestOrdersRefresh).toHaveBeenCalled();
  });

  it('twelve failures: eight probes, the other four without a request', async () => {
    const ids = Array.from({ length: 12 }, (_, i) => oid(i + 1));
    const { c, deps, logged } = setup({ '*': new Error('x'.repeat(300)) });
    const out = await c.cancelOrders(ids);
    expect(deps.orderById).toHaveBeenCalledTimes(8);
    expect(logged('cancel.sonda')).toEqual([{ pedidas: 8, cancelada: 0, cheia: 0, parcial: 0, 'sem-resposta': 12 }]);
    expect(out.every((v) => !v.ok && v.forma === 'erro' && v.motivo.length === 160)).toBe(true);
    expect(deps.toast).toHaveBeenCalledWith({
      title: texts.sondaCancel.semRespostaTitulo,
      description: texts.sondaCancel.semResposta,
      variant: 'destructive',
    });
  });

  it('logs the answer without a time at the exchange', async () => {
    const { c, logged } = setup({ [A]: { canceled: [A] } });
    await c.cancelOrders([A]);
    expect(logged('cancel.resposta')).toEqual([{ pedidos: 1, ok: 1, formas: { explicita: 1 }, falhas: [] }]);
  });

  it.each([
    [29_999, 2],
    [30_000, 1],
  ])('not found, then a placement %i ms later: %i cancellations', async (later, calls) => {
    const { c, deps, logged } = setup({ [A]: { not_canceled: { [A]: 'order not found' } } });
    await c.cancelOrders([A]);
    vi.setSystemTime(Date.now() + later);
    c.placementSeen(A);
    await vi.runAllTimersAsync();
    expect(deps.cancelOne).toHaveBeenCalledTimes(calls);
    expect(logged('cancel.retentativa')).toHaveLength(calls - 1);
  });

  it('forgets retries older than 30 s before remembering new ones', async () => {
    const B = oid(0xb);
    const { c, store } = setup({ '*': { canceled: [] } });
    await c.cancelOrders([A]);
    vi.setSystemTime(Date.now() + 30_000);
    await c.cancelOrders([B]);
    expect([...own.cancelRetries(store.getState()).keys()]).toEqual([B]);
  });

  it('an explicit success stays hidden under a list read before the cancel', async () => {
    const { c, store, selectors } = setup({ [A]: { canceled: [A] } });
    store.setState({ serverOrders: [order(A)] });
    seedOwnOrders(store, {
      pending: [{ id: A, asset_id: TOKEN, price: 0.5, original_size: 10, size_matched: 0, side: 'SELL', _pendingAt: 0 }],
      sellReservations: [{ id: A, token: TOKEN, size: 10, at: 0 }],
    });
    await c.cancelIds([A]);
    // The cancelling entry lapses and the list, read 9 s before, still names the order.
    store.setState({ ownOrders: own.keepCancelling(store.getState().ownOrders, () => false), serverOrders: [order(A)] });
    expect(selectors.visibleOrders(store.getState())).toEqual([]);
    expect(own.sellReservations(store.getState())).toEqual([]);
    expect(own.pendingRows(store.getState())).toEqual([]);
  });

  it('an answer without lists counts as cancelled and is not marked dead', async () => {
    const { c, store } = setup({ [A]: {} });
    const [v] = await c.cancelOrders([A]);
    expect(v).toMatchObject({ ok: true, forma: 'desconhecida' });
    expect(own.isDead(store.getState(), A)).toBe(false);
  });
});

describe('entry points', () => {
  it('a row click cancels the orders on that row and hides them meanwhile', async () => {
    const B = oid(0xb);
    const { c, deps, store, logged } = setup({ '*': (id: string) => ({ canceled: [id] }) });
    store.setState({ serverOrders: [order(A), order(B, { price: '0.6' })] });
    const done = c.cancelOrdersAt(0.5);
    expect(own.cancellingEntries(store.getState()).map((e) => e.id)).toEqual([A]);
    await done;
    expect(deps.cancelOne.mock.calls.map(([id]) => id)).toEqual([A]);
    expect(logged('cancel.clique')).toEqual([{ preco: 0.5, ordens: [A.slice(-6)] }]);
    expect(deps.refreshPositions).toHaveBeenCalled();
  });

  it('a row grouping several ticks cancels every own order it shows, on both tokens', async () => {
    const OPP = 'o'.repeat(10);
    const { c, deps, store } = setup({ '*': (id: string) => ({ canceled: [id] }) }, {}, { tick: 0.001, opp: OPP });
    const [B, C, D, E] = [oid(0xb), oid(0xc), oid(0xd), oid(0xe)];
    store.setState({
      serverOrders: [
        order(A, { price: '0.5' }),
        order(B, { price: '0.501' }),
        order(C, { price: '0.509', side: 'SELL' }),
        order(D, { asset_id: OPP, price: '0.497' }),
        order(E, { price: '0.511' }),
      ],
    });
    await c.cancelOrdersAt(0.5);
    expect(deps.cancelOne.mock.calls.map(([id]) => id).sort()).toEqual([A, B, C, D].sort());
  });

  it('no ids: "Nada para cancelar" described by the given text', async () => {
    const { c, deps } = setup({});
    await c.cancelIds([], texts.semOrdensDoLado('Back'));
    expect(deps.toast).toHaveBeenCalledWith({ title: texts.nadaParaCancelar, description: texts.semOrdensDoLado('Back') });
    expect(deps.cancelOne).not.toHaveBeenCalled();
  });
});

describe('background probes of push-only orders', () => {
  function withPushed(probe: unknown) {
    const t = setup({}, { [A]: probe });
    const s = t.store.getState();
    rememberPushConfirmed(s.push, order(A, { size_matched: '2' }), Date.now() - 5_000);
    s.touch();
    return t;
  }

  it('"morta" marks the order dead', async () => {
    const { c, store } = withPushed({ status: 'MATCHED' });
    c.probePushOnly([order(A)]);
    await vi.runAllTimersAsync();
    expect(own.isDead(store.getState(), A)).toBe(true);
  });

  it('"viva" keeps the order shown with the larger matched', async () => {
    const { c, store, selectors } = withPushed({ status: 'LIVE', size_matched: '4', original_size: '10' });
    c.probePushOnly([order(A)]);
    await vi.runAllTimersAsync();
    const entry = store.getState().push.porId.get(A);
    expect(entry?.ordem.size_matched).toBe(4);
    expect(entry?.confirmadaEm).toBe(Date.now());
    expect(selectors.visibleOrders(store.getState()).map((o) => o.id)).toEqual([A]);
  });

  it('a failed read changes nothing', async () => {
    const { c, store, logged } = withPushed(new Error('assinatura.naoArmada'));
    c.probePushOnly([order(A)]);
    await vi.runAllTimersAsync();
    expect(own.deadIds(store.getState()).size).toBe(0);
    expect(store.getState().push.porId.get(A)?.ordem.size_matched).toBe('2');
    expect(logged('ordem.verdade')).toMatchObject([{ estado: 'desconhecida' }]);
  });

  it('an order of another window is seeded once', async () => {
    const { c, store } = withPushed({ status: 'LIVE', original_size: '10' });
    c.probePushOnly([order(A)]);
    await vi.runAllTimersAsync();
    expect(countedIn(store.getState(), A)).toBe(2);
    expect(store.getState().isMyOrder(A)).toBe(true);
  });
});

describe("a cancellation's redraw", () => {
  it('is held from before its first change until its request is on its way, and then let go', async () => {
    const { deps, store } = setup({ [A]: { canceled: [A], not_canceled: {} } });
    const events: string[] = [];
    const release = vi.fn(() => events.push('released'));
    const withHold: CancellationDeps = { ...deps, holdViews: vi.fn(() => (events.push('held'), release)) };
    let sendNow!: () => void;
    let answer!: (v: unknown) => void;
    withHold.cancelOne = vi.fn((_id: string, sent?: () => void) => {
      sendNow = () => {
        events.push('sent');
        sent?.();
      };
      return new Promise<unknown>((r) => (answer = r));
    });
    store.subscribe(() => events.push('changed'));
    const cancellation = createCancellation(withHold);
    const done = cancellation.cancelOrder(A);
    expect(events[0]).toBe('held');
    expect(events).toContain('changed');
    await vi.advanceTimersByTimeAsync(5);
    expect(release).not.toHaveBeenCalled();
    sendNow();
    await vi.advanceTimersByTimeAsync(0);
    expect(events.slice(-2)).toEqual(['sent', 'released']);
    answer({ canceled: [A], not_canceled: {} });
    await done;
    expect(release).toHaveBeenCalledTimes(1);
  });

  it('is let go when the cancellation fails before it is sent', async () => {
    const { deps } = setup({ [A]: new Error('bridge down') });
    const release = vi.fn();
    const cancellation = createCancellation({ ...deps, holdViews: () => release });
    const [v] = await cancellation.cancelOrders([A]);
    expect(v.ok).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(release).toHaveBeenCalledTimes(1);
  });
});
