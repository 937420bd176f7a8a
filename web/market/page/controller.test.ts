import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { L2Creds } from '@account/vault';
import type { CatalogueEvent, CatalogueOutcome } from '../catalogue';
import { MarketsController, type MarketsDeps, type MarketsTrading } from './controller';

const FUNDER = '0x1234567890abcdef1234567890abcdef12345678';
const complete: CatalogueOutcome = { como: 'completo', partes: 1, naoMudaram: 0, ms: 1 };

function trading(over: Partial<MarketsTrading> = {}): MarketsTrading {
  return {
    collateralBalance: vi.fn(async () => 12.345),
    positionsOf: vi.fn(async () => []),
    sharedOpenOrders: vi.fn(async () => ({ ordens: [{ id: 'ex-1' }] })),
    relayRequest: vi.fn(async () => ({ canceled: ['o1'] })),
    nicknameOf: vi.fn(async () => null),
    centralOpenOrders: vi.fn(async () => [{ id: 'c-1' }]),
    centralCancel: vi.fn(async () => ({ canceled: ['o1'] })),
    parseCancelResponse: (id, answer) => {
      const a = answer as { canceled?: string[]; not_canceled?: Record<string, string> };
      if (a.not_canceled?.[id]) return { ok: false, motivo: a.not_canceled[id] };
      return { ok: true, motivo: '' };
    },
    ...over,
  };
}

function setup(opts: { creds?: L2Creds | null; trading?: MarketsTrading; parts?: CatalogueEvent[][] } = {}) {
  const t = opts.trading ?? trading();
  const toasts: unknown[] = [];
  const assignServer = vi.fn(async () => new Promise((r) => setTimeout(r, 50)));
  const creds =
    opts.creds === undefined ? { key: 'k', secret: 's', passphrase: 'p', funder: FUNDER, signatureType: 1 } : opts.creds;
  const deps: MarketsDeps = {
    trading: t,
    vault: {
      hasSigningKey: async () => creds !== null,
      hasL2Creds: async () => creds !== null,
      getL2Creds: async () => creds,
      clearSigningKey: vi.fn(async () => undefined),
    },
    cancelRequest: vi.fn(async (id: string) => ({
      method: 'DELETE' as const,
      path: '/order',
      headers: {},
      body: JSON.stringify({ orderID: id }),
    })),
    assignServer,
    refreshDataRoute: vi.fn(async () => undefined),
    loadFeed: vi.fn(async (onPart) => {
      for (const p of opts.parts ?? [[{ id: 1 }], [{ id: 2 }], [{ id: 3 }]]) onPart(p);
      return complete;
    }),
    gammaGet: vi.fn(async () => []),
    openLadder: vi.fn(),
    toast: (x) => toasts.push(x),
    openSocket: vi.fn(() => ({ close() {}, send() {} }) as unknown as WebSocket),
    now: () => Date.UTC(2026, 2, 7, 19, 0),
    nextFrame: (run) => {
      const h = setTimeout(run, 16);
      return () => clearTimeout(h);
    },
    setPrice: vi.fn(),
    resetPrices: vi.fn(),
  };
  return { c: new MarketsController(deps), deps, toasts, trading: t, assignServer };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('wallet', () => {
  it('many detections during one assignment assign the funder once, and show its short label', async () => {
    const { c, assignServer, trading: t } = setup({ parts: [[{ id: 1 }], [{ id: 2 }], [{ id: 3 }], [{ id: 4 }]] });
    c.start();
    await vi.advanceTimersByTimeAsync(200);
    expect(assignServer).toHaveBeenCalledTimes(1);
    expect(assignServer).toHaveBeenCalledWith(FUNDER);
    expect(c.state).toMatchObject({ walletMode: true, funder: FUNDER, userLabel: '0x1234…5678', balance: '12.35' });
    expect(c.state.openOrders).toEqual([{ id: 'ex-1' }]);
    expect(t.sharedOpenOrders).toHaveBeenCalledWith(Date.UTC(2026, 2, 7, 19, 0) - 2_000);
    await c.fetchPositions();
    expect(t.positionsOf).toHaveBeenCalledWith(FUNDER);
    c.stop();
  });

  it('shows the nickname once it answers', async () => {
    const { c } = setup({ trading: trading({ nicknameOf: async () => 'ana' }) });
    c.start();
    await vi.advanceTimersByTimeAsync(100);
    expect(c.state.userLabel).toBe('ana');
    c.stop();
  });

  it.each([
    ['no funder', { key: 'k', secret: 's', passphrase: 'p', signatureType: 1 }],
    ['no signature type', { key: 'k', secret: 's', passphrase: 'p', funder: FUNDER }],
    ['no credentials', null],
  ])("%s: no balance, the vendor's orders and cancel paths", async (_n, creds) => {
    const { c, trading: t, deps, assignServer, toasts } = setup({ creds });
    c.start();
    await vi.advanceTimersByTimeAsync(100);
    expect(c.state).toMatchObject({ walletMode: false, balance: null, userLabel: 'Carteira local' });
    expect(assignServer).not.toHaveBeenCalled();
    await c.fetchOpenOrders();
    expect(t.centralOpenOrders).toHaveBeenCalled();
    expect(c.state.openOrders).toEqual([{ id: 'c-1' }]);
    await c.cancelOrder('o1');
    expect(t.centralCancel).toHaveBeenCalledWith('o1');
    expect(deps.cancelRequest).not.toHaveBeenCalled();
    expect(t.collateralBalance).not.toHaveBeenCalled();
    expect(toasts).toEqual([{ title: 'Sucesso', description: 'Ordem cancelada!' }]);
    c.stop();
  });
});

describe('cancel', () => {
  it.each([
    [
      'refused in not_canceled',
      { not_canceled: { o1: 'order is matched' } },
      { variant: 'destructive', title: 'Erro ao cancelar', description: 'order is matched' },
    ],
    ['confirmed', { canceled: ['o1'] }, { title: 'Sucesso', description: 'Ordem cancelada!' }],
  ])('path A, %s: the verdict is shown, then orders and balance are read again', async (_n, answer, toast) => {
    const t = trading({ relayRequest: vi.fn(async () => answer) });
    const { c, deps, toasts } = setup({ trading: t });
    c.start();
    await vi.advanceTimersByTimeAsync(100);
    const orders = vi.mocked(t.sharedOpenOrders).mock.calls.length;
    const balances = vi.mocked(t.collateralBalance).mock.calls.length;
    await c.cancelOrder('o1');
    expect(deps.cancelRequest).toHaveBeenCalledWith('o1');
    expect(vi.mocked(t.relayRequest).mock.calls[0][0].body).toBe('{"orderID":"o1"}');
    expect(toasts).toEqual([toast]);
    await vi.advanceTimersByTimeAsync(0);
    expect(vi.mocked(t.sharedOpenOrders).mock.calls.length).toBe(orders + 1);
    expect(vi.mocked(t.collateralBalance).mock.calls.length).toBe(balances + 1);
    c.stop();
  });

  it('a failed request toasts its message', async () => {
    const { c, toasts } = setup({
      creds: null,
      trading: trading({ centralCancel: async () => Promise.reject(new Error('boom')) }),
    });
    await c.cancelOrder('o1');
    expect(toasts).toEqual([{ variant: 'destructive', title: 'Erro ao cancelar', description: 'boom' }]);
  });

  it.each([
    ['orders', (c: MarketsController) => c.fetchOpenOrders(), 'Erro ao buscar ordens'],
    ['positions', (c: MarketsController) => c.fetchPositions(), 'Erro ao buscar posições'],
  ])('a failure to read %s toasts it', async (_n, run, title) => {
    const fail = async () => Promise.reject(new Error('down'));
    const { c, toasts } = setup({ trading: trading({ sharedOpenOrders: fail, positionsOf: fail }) });
    c.start();
    await vi.advanceTimersByTimeAsync(100);
    toasts.length = 0;
    await run(c);
    expect(toasts).toEqual([{ variant: 'destructive', title, description: 'down' }]);
    c.stop();
  });
});

describe('life', () => {
  it('a release followed by a start (strict mode) keeps one first load, one set of timers; stop ends them', async () => {
    const { c, deps } = setup({ creds: null });
    c.start();
    c.release();
    c.start();
    await vi.advanceTimersByTimeAsync(300_000);
    expect(deps.loadFeed).toHaveBeenCalledTimes(1);
    expect(deps.refreshDataRoute).toHaveBeenCalledTimes(2);
    c.release();
    await vi.advanceTimersByTimeAsync(0);
    expect(deps.resetPrices).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(600_000);
    expect(deps.refreshDataRoute).toHaveBeenCalledTimes(2);
  });

  it("opens the live socket on the first 30 shown events' tokens", async () => {
    const events = Array.from({ length: 31 }, (_, i) => ({
      id: i,
      markets: [{ clobTokenIds: JSON.stringify([`y${i}`, `n${i}`]) }],
    }));
    const { c, deps } = setup({ creds: null, parts: [events] });
    c.setStatusFilter('all');
    c.start();
    await vi.advanceTimersByTimeAsync(100);
    expect(deps.openSocket).toHaveBeenCalledTimes(1);
    const ws = vi.mocked(deps.openSocket).mock.results[0].value as { onopen: () => void; send: (t: string) => void };
    const sent: string[] = [];
    ws.send = (t) => sent.push(t);
    ws.onopen();
    const tokens = JSON.parse(sent[0]).assets_ids as string[];
    expect(tokens).toHaveLength(60);
    expect(tokens).not.toContain('y30');
    c.stop();
  });

  it("opens a selection's ladder with the event's title, market and label", () => {
    const { c, deps } = setup();
    c.openSelection(
      { id: 42, title: 'A vs B' },
      { key: 'k', group: 'match_odds', name: 'Winner', tipoId: null, selections: [], dinheiro: { volume: null, liquidez: null } },
      {
        label: 'A',
        clobId: 't',
        price: '0.5',
        oppClobId: 'o',
        oppLabel: 'B',
        conditionId: 'c',
      },
    );
    expect(deps.openLadder).toHaveBeenCalledWith({
      tokenId: 't',
      title: 'A vs B — Winner · A',
      oppTokenId: 'o',
      oppLabel: 'B',
      conditionId: 'c',
      eventId: '42',
    });
  });

  it('signs out by clearing the key, then leaves for the start', async () => {
    const { c, deps } = setup();
    const navigate = vi.fn();
    await c.handleLogout(navigate);
    expect(deps.vault.clearSigningKey).toHaveBeenCalled();
    expect(navigate).toHaveBeenCalledWith('/');
  });

  it('getLogicals is computed once per event id and number of markets', () => {
    const { c } = setup();
    const e = { id: 1, markets: [{ question: 'q', outcomes: '["Yes","No"]', clobTokenIds: '["a","b"]' }] };
    const first = c.getLogicals(e);
    expect(c.getLogicals({ ...e })).toBe(first);
    expect(c.getLogicals({ ...e, markets: [...e.markets, { question: 'r' }] })).not.toBe(first);
  });

  it('a refresh that hands over a changed event reads its markets again', async () => {
    let closed = false;
    const market = () => ({
      id: 'm',
      outcomes: '["Yes","No"]',
      outcomePrices: '["0.5","0.5"]',
      clobTokenIds: '["a","b"]',
      closed,
    });
    const { c, deps } = setup();
    vi.mocked(deps.loadFeed).mockImplementation(async (onPart) => {
      onPart([{ id: 1, markets: [market()] }]);
      return complete;
    });
    const shown = () => c.getLogicals(c.state.allEvents[0])[0].selections[0].closed;
    const load = c.loadEventList();
    await vi.advanceTimersByTimeAsync(50);
    await load;
    expect(shown()).toBeUndefined();
    closed = true;
    await c.loadEventList();
    expect(shown()).toBe(true);
  });
});
