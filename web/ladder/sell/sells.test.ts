import type { Mock } from 'vitest';
import { CentralError } from '@app/central';
import { HttpError } from '@app/httpError';
import { TEXTS_EN, TEXTS_PT } from '@app/texts';
import type { LadderAvisosTexts } from '@app/texts/shape';
import type { CancelBeforeExit } from '@ladder/layout';
import type { LadderPosition, OpenOrderRow } from '@ladder/math/records';
import type { CancelVerdict } from '@ladder/rest/cancelVerdict';
import type { OrderAnswer } from '@ladder/rest/records';
import { EXCHANGE_REFUSALS, refusalOf, UNKNOWN_OUTCOME_SENDS } from '@ladder/rest/orderAnswerCases';
import type { OrderTicket } from '@account/signingTypes';
import { createLadderSelectors } from '@ladder/state/selectors';
import { createLadderWindowStore } from '@ladder/state/store';
import { countedIn, flushPromises, seedOwnOrders } from '@ladder/state/testing';
import { systemClock } from '@ladder/state/timers';
import { createSells, type SellBook } from './sells';
import * as own from '@ladder/state/ownOrders';

const PT = TEXTS_PT.ladder.avisos;
const LIVE: OrderAnswer = { success: true, orderID: '0xsell-live-1', status: 'live' };
const T0 = 1_000_000;

const balanceText = (rest: string) => `not enough balance / allowance: ${rest}`;
const RESERVED = balanceText('balance: 20000000, sum of active orders: 5000000, order amount: 20000000');

interface Setup {
  position?: LadderPosition | null;
  orders?: OpenOrderRow[];
  mode?: CancelBeforeExit;
  creds?: boolean;
  opp?: string;
  book?: Partial<SellBook>;
  texts?: LadderAvisosTexts;
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function setup({ position = null, orders = [], mode = 'nada', creds = true, opp = 'OPP', book = {}, texts = PT }: Setup = {}) {
  const logDiag = vi.fn();
  const store = createLadderWindowStore(
    { logDiag, matchedNetOfFailed: (_l, _id, m) => m },
    { token: 'TOK', title: '', popup: false, opp, oppLabel: '', cond: 'COND', ev: '' },
  );
  store.setState({ position, serverOrders: orders });
  const selectors = createLadderSelectors(() => Date.now());
  const theBook: SellBook = {
    tickSize: 0.01,
    bids: new Map([[0.45, 100]]),
    asks: new Map([[0.5, 100]]),
    bestBid: 0.45,
    bestAsk: 0.5,
    currentPrice: 0.47,
    conferirBook: vi.fn(),
    ressincronizar: vi.fn(),
    ...book,
  };
  const d = {
    store,
    clock: systemClock,
    logDiag,
    toast: vi.fn(),
    texts: () => texts,
    book: () => theBook,
    cancelBeforeExit: () => mode,
    hasSigningKey: vi.fn(async () => true),
    hasL2Creds: vi.fn(async () => creds),
    sellRequest: vi.fn(async (ticket: OrderTicket) => ({
      method: 'POST' as const,
      path: '/order',
      headers: {},
      body: JSON.stringify(ticket),
    })),
    versionOf: vi.fn(async () => 'v1'),
    sendSignedOrder: vi.fn(async (): Promise<OrderAnswer> => LIVE) as Mock,
    centralSell: vi.fn(async (): Promise<OrderAnswer> => LIVE) as Mock,
    bookSnapshot: vi.fn(async () => ({ tick_size: '0.01' })),
    cancelOrders: vi.fn(async (ids: readonly string[]): Promise<CancelVerdict[]> =>
      ids.map((id) => ({ id, ok: true, motivo: '', forma: 'explicita' })),
    ) as Mock,
    releaseReservation: vi.fn((id: string) =>
      store.setState({ ownOrders: own.releaseReservation(store.getState().ownOrders, id) }),
    ),
    submitBuy: vi.fn(async () => true),
    ownTradeRecent: vi.fn(() => false),
    visibleOrders: () => selectors.visibleOrders(store.getState()),
    fetchOpenOrders: vi.fn(),
    requestOrdersRefresh: vi.fn(),
    refreshPositions: vi.fn(),
    after: (ms: number, run: () => void) => void setTimeout(run, ms),
    noteExchangeRefusal: vi.fn(),
    noteRegionError: vi.fn(),
  };
  const sells = createSells(d);
  const toasts = () => d.toast.mock.calls.map(([x]) => x);
  const titles = () => toasts().map((x) => x.title);
  const logged = (tag: string) => logDiag.mock.calls.filter(([t]) => t === tag).map(([, data]) => data);
  /** Price, size and tick of each signed sale. */
  const sent = () => d.sellRequest.mock.calls.map(([x]) => x);
  return { d, store, sells, toasts, titles, logged, sent, book: theBook };
}

const restingSell = (id: string, token: string, size: number, side = 'SELL'): OpenOrderRow => ({
  id,
  asset_id: token,
  side,
  price: '0.6',
  original_size: String(size),
  size_matched: '0',
});

beforeEach(() => {
  vi.useFakeTimers({ now: T0 });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('submitSell', () => {
  it.each([
    [0.533, 10.456, 0.53, 10.45],
    [0.999, 5, 0.99, 5],
    [0.0001, 5, 0.01, 5],
  ])('sends %s × %s as %s × %s on the nearest tick inside the range', async (price, size, wantPrice, wantSize) => {
    const s = setup();
    expect(await s.sells.submitSell('TOK', price, size, 'L')).toBe('ok');
    expect(s.sent()).toEqual([{ tokenId: 'TOK', price: wantPrice, size: wantSize, tick: 0.01 }]);
  });

  it('a size of nothing sends nothing', async () => {
    const s = setup();
    expect(await s.sells.submitSell('TOK', 0.5, 0.004, 'L')).toBe('recusada');
    expect(s.d.sendSignedOrder).not.toHaveBeenCalled();
  });

  it('a live ack re-keys the reservation, shows the row and reads positions 8.5 s later', async () => {
    const s = setup({ position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
    expect(await s.sells.submitSell('TOK', 0.55, 10, 'Lay abatendo o Back', 0.55)).toBe('ok');
    const st = s.store.getState();
    expect(own.sellReservations(st)).toEqual([{ id: LIVE.orderID, token: 'TOK', size: 10, at: T0, answered: true }]);
    expect(own.isClaimed(st, LIVE.orderID!)).toBe(true);
    expect(own.pendingRows(st)).toMatchObject([{ id: LIVE.orderID, side: 'SELL', price: 0.55, original_size: 10 }]);
    expect(s.toasts()).toEqual([{ title: PT.saidaEnviada, description: PT.saidaDetalhe('Lay abatendo o Back', 10, 0.55) }]);
    expect(s.d.requestOrdersRefresh).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(8_499);
    expect(s.d.refreshPositions).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(s.d.refreshPositions).toHaveBeenCalledTimes(1);
  });

  it('without credentials the sale goes bare to the vendor', async () => {
    const s = setup({ creds: false });
    await s.sells.submitSell('TOK', 0.5, 7, 'L');
    expect(s.d.centralSell).toHaveBeenCalledWith('TOK', 0.5, 7);
    expect(s.d.sellRequest).not.toHaveBeenCalled();
  });

  it.each([
    [true, 'the exchange, built on those reads'],
    [false, 'the vendor'],
  ])('with its own vault reads, a sale asks nothing more and goes (credentials %s) to %s', async (creds, _to) => {
    const s = setup();
    const reads = {
      armed: Promise.resolve({ key: true, creds }),
      creds: Promise.resolve(null),
      clients: Promise.reject(new Error('unused')),
    };
    reads.clients.catch(() => {});
    const d = s.d as typeof s.d & { startOrderReads?: () => typeof reads };
    d.startOrderReads = vi.fn(() => reads);
    expect(await s.sells.submitSell('TOK', 0.5, 7, 'L')).toBe('ok');
    expect(s.d.hasSigningKey).not.toHaveBeenCalled();
    expect(s.d.hasL2Creds).not.toHaveBeenCalled();
    if (creds) expect(s.d.sellRequest).toHaveBeenCalledWith({ tokenId: 'TOK', price: 0.5, size: 7, tick: 0.01 }, reads);
    else expect(s.d.centralSell).toHaveBeenCalledWith('TOK', 0.5, 7);
  });

  describe('a "matched" ack', () => {
    const MATCHED: OrderAnswer = { success: true, orderID: '0xm', status: 'matched', makingAmount: '10', takingAmount: '5.5' };

    it('books the sale at once: realized, a hold, the average before sale', async () => {
      const s = setup({ position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
      s.d.sendSignedOrder.mockResolvedValue(MATCHED);
      expect(await s.sells.submitSell('TOK', 0.55, 10, 'L')).toBe('ok');
      const st = s.store.getState();
      expect(st.position).toEqual({ size: 10, avgPrice: 0.4, oppSize: 0, oppAvg: 0 });
      expect(st.realized).toBeCloseTo(1.5, 9);
      expect(st.realizedFilter.pendingSince).toBe(T0);
      expect(own.averageBeforeSaleOf(st, '0xm')).toBe(0.4);
      expect(st.hold).toMatchObject({ orderId: '0xm', kind: 'fill', until: T0 + 90_000 });
      expect(countedIn(st, '0xm')).toBe(10);
      expect(st.lastLocalFill).toBe(T0);
      expect(own.pendingRows(st)).toEqual([]);
      // Counted covers the reservation, so it goes at once.
      expect(own.sellReservations(st)).toEqual([]);
      expect(s.logged('ack.venda')[0]).toMatchObject({ status: 'matched', aplicaJa: true, jaContadoPeloPush: false });
    });

    it('books nothing when the user channel counted the order first', async () => {
      const s = setup({ position: { size: 10, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
      seedOwnOrders(s.store, { counted: { '0xm': 10 } });
      s.store.setState({ realized: 1.5 });
      s.d.sendSignedOrder.mockResolvedValue(MATCHED);
      await s.sells.submitSell('TOK', 0.55, 10, 'L');
      expect(s.store.getState()).toMatchObject({ position: { size: 10 }, realized: 1.5, hold: null });
      expect(s.logged('ack.venda')[0]).toMatchObject({ aplicaJa: false, jaContadoPeloPush: true });
    });

    it('sold at its estimated fill, it still shows the row until the list has it', async () => {
      const s = setup({ position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
      s.d.sendSignedOrder.mockResolvedValue({ ...MATCHED, makingAmount: '4', takingAmount: '2.2' });
      await s.sells.submitSell('TOK', 0.55, 10, 'L', 0.554);
      expect(own.pendingRows(s.store.getState())).toMatchObject([{ id: '0xm', size_matched: 4 }]);
    });
  });

  it('a tick refusal re-sends once, rounded up onto the new tick', async () => {
    const s = setup();
    s.d.sendSignedOrder.mockRejectedValueOnce(new HttpError(400, 'invalid tick size'));
    expect(await s.sells.submitSell('TOK', 0.533, 10, 'L', 0, 0, false, 0.001)).toBe('ok');
    expect(s.sent().map((x) => [x.price, x.tick])).toEqual([
      [0.533, 0.001],
      [0.54, 0.01],
    ]);
    expect(s.book.ressincronizar).toHaveBeenCalledTimes(1);
    expect(s.titles()).toContain(PT.tickTrocou);
  });

  it('reserved shares: re-sent after 700 and 1,200 ms with what is free, then "Cotas presas"', async () => {
    const s = setup({
      position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 },
      orders: [restingSell('rest', 'TOK', 5)],
    });
    s.d.sendSignedOrder.mockRejectedValue(new HttpError(400, RESERVED));
    const times: number[] = [];
    s.d.sendSignedOrder.mockImplementation(async () => {
      times.push(Date.now() - T0);
      throw new HttpError(400, RESERVED);
    });
    const result = s.sells.submitSell('TOK', 0.5, 20, 'L');
    await vi.advanceTimersByTimeAsync(2_000);
    expect(await result).toBe('recusada');
    expect(times).toEqual([0, 700, 1_900]);
    expect(s.sent().map((x) => x.size)).toEqual([20, 15, 15]);
    expect(s.logged('venda.retentativa')).toEqual([
      { token: 'TOK', tentativa: 1, tem: 20, manda: 15 },
      { token: 'TOK', tentativa: 2, tem: 20, manda: 15 },
    ]);
    expect(s.toasts().at(-1)).toEqual({
      title: PT.vendaRecusada.presas,
      description: PT.vendaRecusada.presasAjuda,
      variant: 'destructive',
    });
    expect(own.sellReservations(s.store.getState())).toEqual([]);
  });

  it('a position closed while waiting counts as done', async () => {
    const s = setup({ position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
    s.d.sendSignedOrder.mockRejectedValue(new HttpError(400, RESERVED));
    const result = s.sells.submitSell('TOK', 0.5, 20, 'L');
    await vi.advanceTimersByTimeAsync(100);
    s.store.setState({ position: { size: 0, avgPrice: 0, oppSize: 0, oppAvg: 0 } });
    await vi.advanceTimersByTimeAsync(700);
    expect(await result).toBe('ok');
    expect(s.d.sendSignedOrder).toHaveBeenCalledTimes(1);
    expect(s.logged('venda.fechadaPeloPendente')).toHaveLength(1);
  });

  it('a balance refusal right after an own trade reads as shares still settling', async () => {
    const s = setup({ position: { size: 10, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
    s.d.ownTradeRecent.mockReturnValue(true);
    s.d.sendSignedOrder.mockRejectedValue(new HttpError(400, balanceText('balance: 8000000, order amount: 10000000')));
    expect(await s.sells.submitSell('TOK', 0.5, 10, 'L')).toBe('recusada');
    expect(s.toasts().at(-1)).toEqual({
      title: PT.vendaRecusada.liquidando,
      description: PT.vendaRecusada.liquidandoAjuda,
      variant: 'destructive',
    });
    expect(s.store.getState().position?.size).toBe(10);
    expect(s.d.sendSignedOrder).toHaveBeenCalledTimes(1);
  });

  it('a refusal stating a balance of 8 against 10 shown corrects the side to 8', async () => {
    const s = setup({ position: { size: 10, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
    s.store.setState({
      hold: {
        pos: s.store.getState().position!,
        before: s.store.getState().position!,
        until: T0 + 1,
        orderId: 'x',
        kind: 'fill',
      },
    });
    const text = balanceText('balance: 8000000, order amount: 10000000');
    s.d.sendSignedOrder.mockRejectedValue(new HttpError(400, text));
    expect(await s.sells.submitSell('TOK', 0.5, 10, 'L')).toBe('recusada');
    expect(s.store.getState()).toMatchObject({ position: { size: 8, avgPrice: 0.4 }, hold: null });
    expect(s.logged('posicao.pelo.saldo')).toEqual([{ token: 'TOK', exibida: 10, saldo: 8, fantasma: 8 }]);
    expect(s.d.refreshPositions).toHaveBeenCalledTimes(1);
    expect(s.toasts().at(-1)).toEqual({ title: PT.erroAoFechar, description: text, variant: 'destructive' });
    expect(s.d.noteRegionError).toHaveBeenCalledWith(text);
  });

  it('names the minimum and the cross refusals, and falls back to its own text', async () => {
    const s = setup();
    s.d.sendSignedOrder
      .mockRejectedValueOnce(new HttpError(400, 'Size (3) lower than the minimum: 5'))
      .mockRejectedValueOnce(new HttpError(400, 'order crosses the book'))
      .mockResolvedValueOnce({ success: false });
    for (let i = 0; i < 3; i++) await s.sells.submitSell('TOK', 0.5, 10, 'L');
    expect(s.toasts().map((x) => [x.title, x.description])).toEqual([
      [PT.vendaAbaixoDoMinimo(5), PT.recusaVenda(PT.recusaQuanto('3'), 5)],
      [PT.cruzariaSuaOrdem, PT.recusaCruzamento],
      [PT.erroAoFechar, 'Venda rejeitada pela Polymarket'],
    ]);
  });

  describe('a sale without an answer', () => {
    it('after 10 s is "incerta": the reservation stays, readings start, nothing is re-sent', async () => {
      const s = setup({ position: { size: 10, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
      s.d.sendSignedOrder.mockReturnValue(new Promise(() => {}));
      const result = s.sells.submitSell('TOK', 0.5, 10, 'L');
      await vi.advanceTimersByTimeAsync(9_999);
      expect(s.titles()).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(await result).toBe('incerta');
      expect(s.toasts()).toEqual([{ title: PT.resultadoIncerto, description: PT.resultadoIncertoAjuda }]);
      expect(s.d.fetchOpenOrders).toHaveBeenCalledWith(false);
      expect(s.d.refreshPositions).toHaveBeenCalledTimes(1);
      expect(own.sellReservations(s.store.getState())).toMatchObject([{ id: 'tmp_1', size: 10 }]);
      expect(s.logged('venda.incerta')).toEqual([{ token: 'TOK', preco: 0.5, size: 10, ms: 10_000 }]);
      await vi.advanceTimersByTimeAsync(30_000);
      expect(s.d.sendSignedOrder).toHaveBeenCalledTimes(1);
    });

    it.each([
      ['an HttpError with status 0', new HttpError(0, 'Failed to fetch')],
      ['a CentralError with status 0', new CentralError(0, 'network')],
      ['a CentralError with a 2xx status', new CentralError(200, 'unreadable')],
    ])('%s is "incerta" at once', async (_name, error) => {
      const s = setup({ creds: false });
      s.d.centralSell.mockRejectedValue(error);
      expect(await s.sells.submitSell('TOK', 0.5, 10, 'L')).toBe('incerta');
      expect(s.titles()).toEqual([PT.resultadoIncerto]);
    });

    it.each(UNKNOWN_OUTCOME_SENDS)(
      '%s is "incerta": the reservation stays, no "Erro ao fechar", nothing re-sent',
      async (_name, answer) => {
        const s = setup({ position: { size: 10, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
        s.d.sendSignedOrder.mockImplementation(answer);
        expect(await s.sells.submitSell('TOK', 0.5, 10, 'L')).toBe('incerta');
        expect(s.titles()).toEqual([PT.resultadoIncerto]);
        expect(own.sellReservations(s.store.getState())).toMatchObject([{ id: 'tmp_1', size: 10 }]);
        await vi.advanceTimersByTimeAsync(30_000);
        expect(s.d.sendSignedOrder).toHaveBeenCalledTimes(1);
      },
    );

    it.each(EXCHANGE_REFUSALS)("the exchange's %s stays a refusal", async (_name, raw) => {
      const s = setup({ position: { size: 10, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
      s.d.sendSignedOrder.mockImplementation(async () => refusalOf(raw));
      const result = s.sells.submitSell('TOK', 0.5, 10, 'L');
      await vi.advanceTimersByTimeAsync(5_000);
      expect(await result).toBe('recusada');
      expect(s.titles()).not.toContain(PT.resultadoIncerto);
      expect(own.sellReservations(s.store.getState())).toEqual([]);
    });

    it('a late ack re-keys the reservation and shows the row, but books no fill', async () => {
      const s = setup({ position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
      const answer = deferred<OrderAnswer>();
      s.d.sendSignedOrder.mockReturnValue(answer.promise);
      const result = s.sells.submitSell('TOK', 0.55, 10, 'L', 0.55);
      await vi.advanceTimersByTimeAsync(10_000);
      expect(await result).toBe('incerta');
      answer.resolve({ success: true, orderID: '0xlate', status: 'matched', makingAmount: '4', takingAmount: '2.2' });
      await flushPromises();
      const st = s.store.getState();
      expect(own.sellReservations(st)).toMatchObject([{ id: '0xlate', size: 10 }]);
      expect(own.isClaimed(st, '0xlate')).toBe(true);
      expect(own.pendingRows(st)).toMatchObject([{ id: '0xlate', side: 'SELL', size_matched: 4 }]);
      expect(st).toMatchObject({ position: { size: 20 }, realized: 0, hold: null });
      expect(s.logged('ack.venda')[0]).toMatchObject({ tardio: true, aplicaJa: false });
    });

    it('a late refusal releases the reservation and is reported, without a retry', async () => {
      const s = setup({ position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
      const answer = deferred<OrderAnswer>();
      s.d.sendSignedOrder.mockReturnValue(answer.promise);
      const result = s.sells.submitSell('TOK', 0.55, 10, 'L');
      await vi.advanceTimersByTimeAsync(10_000);
      expect(await result).toBe('incerta');
      answer.reject(new HttpError(400, 'invalid tick size'));
      await vi.advanceTimersByTimeAsync(5_000);
      expect(own.sellReservations(s.store.getState())).toEqual([]);
      expect(s.titles().at(-1)).toBe(PT.erroAoFechar);
      expect(s.d.sendSignedOrder).toHaveBeenCalledTimes(1);
      expect(s.d.bookSnapshot).not.toHaveBeenCalled();
    });
  });
});

describe('closeMarket', () => {
  it('10 and 10 only reports the locked position', async () => {
    const s = setup({ position: { size: 10, avgPrice: 0.4, oppSize: 10, oppAvg: 0.55 } });
    await s.sells.closeMarket();
    expect(s.toasts()).toEqual([{ title: PT.posicaoCasada, description: PT.posicaoCasadaAjuda(10, '9.50') }]);
    expect(s.d.sendSignedOrder).not.toHaveBeenCalled();
    expect(s.logged('fechar.so.pares')).toEqual([{ pares: 10, back: 10, lay: 10 }]);
  });

  it('30 and 10 arms, confirms within 3 s (cancel first, then 20 at bestBid − 0.05), and arms again after 3 s', async () => {
    const s = setup({
      position: { size: 30, avgPrice: 0.4, oppSize: 10, oppAvg: 0.5 },
      orders: [restingSell('a', 'TOK', 5, 'BUY'), restingSell('b', 'OPP', 5)],
    });
    const order: string[] = [];
    s.d.cancelOrders.mockImplementation(async (ids: string[]) => {
      order.push('cancel');
      return ids.map((id) => ({ id, ok: true, motivo: '', forma: 'explicita' }));
    });
    s.d.sendSignedOrder.mockImplementation(async () => {
      order.push('sell');
      return LIVE;
    });
    await s.sells.closeMarket();
    expect(s.toasts()).toEqual([
      {
        title: PT.confirmarSaida,
        description: PT.confirmarSaidaDetalhe(PT.cancelaOrdens(2), 20, 1, '', '+', 20 * (0.45 - 0.4), PT.paresFicam(10)),
      },
    ]);
    expect(s.logged('fechar.clique')[0]).toMatchObject({ fase: 'arma (pede confirmação)', pernas: 1, vendaveis: 1 });
    vi.advanceTimersByTime(2_999);
    await s.sells.closeMarket();
    expect(s.d.cancelOrders).toHaveBeenCalledWith(['a', 'b']);
    expect(order).toEqual(['cancel', 'sell']);
    expect(s.sent()).toEqual([{ tokenId: 'TOK', price: 0.4, size: 20, tick: 0.01 }]);
    expect(s.logged('fechar.cancelou')).toEqual([{ ordens: 2 }]);
    expect(s.store.getState().closeArmedAt).toBeNull();

    s.d.toast.mockClear();
    await s.sells.closeMarket();
    vi.advanceTimersByTime(3_001);
    await s.sells.closeMarket();
    expect(s.titles()).toEqual([PT.confirmarSaida, PT.confirmarSaida]);
    expect(s.sent()).toHaveLength(1);
  });

  it('sells the opposite token against 1 − bestAsk', async () => {
    const s = setup({ position: { size: 0, avgPrice: 0, oppSize: 12, oppAvg: 0.5 } });
    await s.sells.closeMarket();
    await s.sells.closeMarket();
    expect(s.sent()).toEqual([{ tokenId: 'OPP', price: 0.45, size: 12, tick: 0.01 }]);
  });

  it('without bids it sells nothing and values the position at the current price', async () => {
    const s = setup({
      position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 },
      book: { bids: new Map(), bestBid: 0, currentPrice: 0.42 },
    });
    await s.sells.closeMarket();
    await s.sells.closeMarket();
    expect(s.d.sendSignedOrder).not.toHaveBeenCalled();
    expect(s.toasts()[0]).toMatchObject({ title: PT.semContraparte, variant: 'destructive' });
    expect(s.toasts()[0].description).toContain('Sua posição vale ~$8.40 ao book atual.');
  });

  it('an order that stays alive stops the close before anything is sold', async () => {
    const s = setup({ position: { size: 30, avgPrice: 0.4, oppSize: 0, oppAvg: 0 }, orders: [restingSell('a', 'TOK', 5)] });
    s.d.cancelOrders.mockResolvedValue([{ id: 'a', ok: false, motivo: 'busy', forma: 'explicita' }]);
    await s.sells.closeMarket();
    await s.sells.closeMarket();
    expect(s.d.sendSignedOrder).not.toHaveBeenCalled();
    expect(s.toasts().at(-1)).toEqual({ title: PT.naoCancelou, description: PT.naoCancelouAjuda, variant: 'destructive' });
    expect(s.logged('erro.cancelar')).toEqual([
      {
        motivo:
          '1 de 1 ordem(ns) não foi(ram) cancelada(s) — o mercado NÃO foi fechado. Elas voltaram pra ladder; cancele e tente de novo.',
      },
    ]);
    expect(s.d.fetchOpenOrders).toHaveBeenCalledWith(false);
  });

  it('while a confirmed close runs, another close is refused and sends nothing', async () => {
    const s = setup({ position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
    const answer = deferred<OrderAnswer>();
    s.d.sendSignedOrder.mockReturnValue(answer.promise);
    await s.sells.closeMarket();
    const running = s.sells.closeMarket();
    await flushPromises(10);
    expect(s.d.sendSignedOrder).toHaveBeenCalledTimes(1);
    await s.sells.closeMarket();
    await s.sells.closeMarket();
    expect(s.titles().filter((x) => x === PT.fechamentoEmCurso)).toHaveLength(2);
    answer.resolve(LIVE);
    await running;
    expect(s.d.sendSignedOrder).toHaveBeenCalledTimes(1);
    await s.sells.closeMarket();
    expect(s.titles().at(-1)).toBe(PT.confirmarSaida);
  });

  it('without a position says there is nothing to close', async () => {
    const s = setup();
    await s.sells.closeMarket();
    expect(s.toasts()).toEqual([{ title: PT.semPosicao, description: PT.nadaAFechar }]);
  });
});

describe('closeAtPrice', () => {
  it('an exit at 2.0 with 20 free shares sells 20 at 0.50, labelled with the odds', async () => {
    const s = setup({ position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
    await s.sells.closeAtPrice(0.5);
    expect(s.sent()).toEqual([{ tokenId: 'TOK', price: 0.5, size: 20, tick: 0.01 }]);
    expect(s.toasts()).toEqual([
      { title: PT.saidaNaOdd(2), description: PT.saidaNaOddDetalhe('+', 2) },
      { title: PT.saidaEnviada, description: PT.saidaDetalhe('Travar em 2.00', 20, 0.5) },
    ]);
    expect(s.d.submitBuy).not.toHaveBeenCalled();
  });

  it('shares all in a resting sell, cancelling nothing: buys the opposite side instead', async () => {
    const s = setup({ position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 }, orders: [restingSell('r', 'TOK', 20)] });
    await s.sells.closeAtPrice(0.5);
    expect(s.d.sendSignedOrder).not.toHaveBeenCalled();
    expect(s.d.cancelOrders).not.toHaveBeenCalled();
    expect(s.d.submitBuy).toHaveBeenCalledWith(
      expect.objectContaining({
        token: 'OPP',
        price: 0.5,
        size: 20,
        lado: 'lay',
        jaHedgeado: 20,
        presas: { cotas: 20, vendas: 1 },
      }),
    );
  });

  it.each([
    ['vendas', ['s1', 's2']],
    ['todas', ['s1', 's2', 'b1']],
  ] as const)('cancel mode "%s" cancels %j, then sells every share', async (mode, cancelled) => {
    const s = setup({
      mode,
      position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 },
      orders: [restingSell('s1', 'TOK', 12), restingSell('s2', 'OPP', 6), restingSell('b1', 'TOK', 5, 'BUY')],
    });
    await s.sells.closeAtPrice(0.5);
    expect(s.d.cancelOrders).toHaveBeenCalledWith(cancelled);
    expect(s.logged('saida.cancelou')).toEqual([{ modo: mode, pedidas: cancelled.length, vivas: 0 }]);
    expect(s.sent()).toEqual([{ tokenId: 'TOK', price: 0.5, size: 20, tick: 0.01 }]);
  });

  it('a sell that stays alive stops the exit', async () => {
    const s = setup({
      mode: 'vendas',
      position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 },
      orders: [restingSell('s1', 'TOK', 12)],
    });
    s.d.cancelOrders.mockResolvedValue([{ id: 's1', ok: false, motivo: 'x', forma: 'silencio' }]);
    await s.sells.closeAtPrice(0.5);
    expect(s.d.sendSignedOrder).not.toHaveBeenCalled();
    expect(s.titles().at(-1)).toBe(PT.naoCancelou);
  });

  it('"tudo preso": no opposite token to lock with', async () => {
    const s = setup({
      opp: '',
      position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 },
      orders: [restingSell('r', 'TOK', 20)],
    });
    await s.sells.closeAtPrice(0.5);
    expect(s.d.submitBuy).not.toHaveBeenCalled();
    expect(s.toasts().at(-1)).toEqual({ title: PT.jaTravado, description: PT.jaTravadoAjuda(20) });
    expect(s.logged('saida.sem.caminho')[0]).toMatchObject({ motivo: 'tudo preso', presas: 20 });
  });

  it('"ja casado": only complete pairs', async () => {
    const s = setup({ position: { size: 10, avgPrice: 0.4, oppSize: 10, oppAvg: 0.5 } });
    await s.sells.closeAtPrice(0.5);
    expect(s.toasts().at(-1)).toEqual({ title: PT.posicaoCasada, description: PT.posicaoCasadaAjuda(10, '9.00') });
    expect(s.logged('saida.sem.caminho')[0]).toMatchObject({ motivo: 'ja casado', par: 10 });
  });

  it('a sale without an answer still lets the lock for the stuck shares go', async () => {
    const s = setup({ position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 }, orders: [restingSell('r', 'TOK', 5)] });
    s.d.sendSignedOrder.mockReturnValue(new Promise(() => {}));
    const exit = s.sells.closeAtPrice(0.5);
    await vi.advanceTimersByTimeAsync(10_000);
    await exit;
    expect(s.d.sendSignedOrder).toHaveBeenCalledTimes(1);
    expect(s.titles()).toContain(PT.resultadoIncerto);
    expect(s.d.submitBuy).toHaveBeenCalledWith(expect.objectContaining({ token: 'OPP', size: 5 }));
  });

  describe('a second exit while the first one is on its way', () => {
    const HELD = { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 };

    it('unanswered: refused with a notice, nothing sold or bought', async () => {
      const s = setup({ position: HELD });
      const answer = deferred<OrderAnswer>();
      s.d.sendSignedOrder.mockReturnValue(answer.promise);
      const first = s.sells.closeAtPrice(0.5);
      await flushPromises();
      await s.sells.closeAtPrice(0.5);
      await s.sells.closeAtPrice(0.52);
      expect(s.d.sendSignedOrder).toHaveBeenCalledTimes(1);
      expect(s.d.submitBuy).not.toHaveBeenCalled();
      expect(s.titles().filter((x) => x === PT.saidaEmCurso)).toHaveLength(2);
      answer.resolve(LIVE);
      await first;
    });

    it('answered but not listed yet: its shares are not stuck, so no lock buy', async () => {
      const s = setup({ position: HELD });
      await s.sells.closeAtPrice(0.5);
      expect(own.sellReservations(s.store.getState())).toMatchObject([{ id: LIVE.orderID, exit: true, answered: true }]);
      await s.sells.closeAtPrice(0.5);
      expect(s.d.sendSignedOrder).toHaveBeenCalledTimes(1);
      expect(s.d.submitBuy).not.toHaveBeenCalled();
      expect(s.titles().at(-1)).toBe(PT.saidaEmCurso);
    });

    it('answered, part of the position left: the second exit sells only the rest', async () => {
      const s = setup({ position: HELD });
      s.d.sendSignedOrder.mockResolvedValueOnce(LIVE).mockResolvedValueOnce({ ...LIVE, orderID: '0xsell-live-2' });
      await s.sells.closeAtPrice(0.5);
      s.store.getState().setPosition({ ...HELD, size: 26 });
      await s.sells.closeAtPrice(0.5);
      expect(s.sent().map((x) => x.size)).toEqual([20, 6]);
      expect(s.d.submitBuy).not.toHaveBeenCalled();
    });

    it('an unanswered netting sale is not an exit: the exit still locks what it reserves', async () => {
      const s = setup({ position: HELD });
      s.d.sendSignedOrder.mockReturnValueOnce(new Promise(() => {}));
      void s.sells.submitSell('TOK', 0.5, 20, 'Back abatendo o Lay');
      await flushPromises();
      await s.sells.closeAtPrice(0.5);
      expect(s.titles()).not.toContain(PT.saidaEmCurso);
      expect(s.d.submitBuy).toHaveBeenCalledWith(expect.objectContaining({ token: 'OPP', size: 20 }));
    });
  });

  it('without a position asks for a positions reading', async () => {
    const s = setup();
    await s.sells.closeAtPrice(0.5);
    expect(s.toasts()).toEqual([{ title: PT.posicaoNaoPronta, description: PT.posicaoNaoProntaAjuda }]);
    expect(s.d.refreshPositions).toHaveBeenCalledTimes(1);
  });
});

it('with English chosen, the texts given literally stay in Portuguese', async () => {
  const EN = TEXTS_EN.ladder.avisos;
  const s = setup({ texts: EN, position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
  await s.sells.closeAtPrice(0.5);
  expect(s.toasts()[1]).toEqual({ title: EN.saidaEnviada, description: EN.saidaDetalhe('Travar em 2.00', 20, 0.5) });
  s.d.sendSignedOrder.mockResolvedValueOnce({ success: false });
  await s.sells.submitSell('TOK', 0.5, 10, 'L');
  expect(s.toasts().at(-1)).toEqual({
    title: EN.erroAoFechar,
    description: 'Venda rejeitada pela Polymarket',
    variant: 'destructive',
  });
  const empty = setup({
    texts: EN,
    position: { size: 20, avgPrice: 0.4, oppSize: 0, oppAvg: 0 },
    book: { bids: new Map(), bestBid: 0 },
  });
  await empty.sells.closeMarket();
  expect(empty.toasts()[0].title).toBe(EN.semContraparte);
  expect(empty.toasts()[0].description).toMatch(/^Ninguém está comprando o seu lado/);
});
