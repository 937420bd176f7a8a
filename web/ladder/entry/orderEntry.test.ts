import type { Mock } from 'vitest';
import { CentralError } from '@app/central';
import { HttpError } from '@app/httpError';
import { TEXTS_PT } from '@app/texts';
import type { LadderLayout } from '@ladder/layout';
import type { OpenOrderRow, LadderPosition } from '@ladder/math/records';
import type { OrderAnswer } from '@ladder/rest/records';
import { EXCHANGE_REFUSALS, refusalOf, UNKNOWN_OUTCOME_SENDS, type UnknownOutcomeSend } from '@ladder/rest/orderAnswerCases';
import { quietFillBooking } from '@ladder/fills/testing';
import { createLadderController } from '@ladder/window/controller';
import type { LadderDeps } from '@ladder/window/deps';
import { inFlightBuySize } from '@ladder/state/derived';
import { fakeLadderDeps, fakeOrderPorts } from '@ladder/window/fakeLadderDeps';
import { readLadderParams } from '@ladder/state/params';
import { createLadderWindowStore } from '@ladder/state/store';
import { countedIn, flushPromises, seedOwnOrders } from '@ladder/state/testing';
import { systemClock } from '@ladder/state/timers';
import type { BuyTicket } from './orderEntry';
import * as own from '@ladder/state/ownOrders';

const t = TEXTS_PT.ladder.avisos;
const LIVE: OrderAnswer = { success: true, orderID: '0xorder-live-1', status: 'live' };

interface Setup {
  position?: LadderPosition | null;
  orders?: OpenOrderRow[];
  layout?: Partial<LadderLayout>;
  search?: string;
  key?: boolean;
  creds?: boolean;
  overrides?: Partial<LadderDeps>;
}

async function setup({
  position = null,
  orders = [],
  layout = {},
  search = '?token=TOK&opp=OPP&cond=COND',
  key = false,
  creds = false,
  overrides = {},
}: Setup = {}) {
  const fake = fakeLadderDeps(
    { hasSigningKey: vi.fn(async () => key), hasL2Creds: vi.fn(async () => creds), ...overrides },
    layout,
  );
  const store = createLadderWindowStore(
    { logDiag: fake.deps.logDiag, matchedNetOfFailed: (_l, _id, m) => m },
    readLadderParams(search),
  );
  const controller = createLadderController({ store, deps: fake.deps, clock: systemClock });
  controller.start();
  await flushPromises(20);
  store.setState({ position, serverOrders: orders });
  const ports = fake.deps.orders as unknown as Record<keyof LadderDeps['orders'], Mock>;
  ports.centralBuy.mockResolvedValue(LIVE);
  ports.sendSignedOrder.mockResolvedValue(LIVE);
  vi.mocked(fake.trading.refreshPositions).mockClear();
  vi.mocked(fake.trading.requestOrdersRefresh).mockClear();
  vi.mocked(fake.trading.fetchOpenOrders).mockClear();
  const toasts = () => vi.mocked(fake.deps.toast).mock.calls.map(([x]) => x);
  const titles = () => toasts().map((x) => x.title);
  const tags = () => vi.mocked(fake.deps.logDiag).mock.calls.map(([tag]) => tag);
  const click = async (side: 'back' | 'lay', p: number) => {
    const done = controller.handleTrade(side, p);
    await flushPromises(20);
    return done;
  };
  return { ...fake, store, controller, ports, toasts, titles, tags, click };
}

const resting = (id: string, asset: string, side: 'BUY' | 'SELL', price: number, size: number): OpenOrderRow => ({
  id,
  asset_id: asset,
  side,
  price: String(price),
  original_size: String(size),
  size_matched: '0',
});

const ticket = (over: Partial<BuyTicket> = {}): BuyTicket => ({
  token: 'TOK',
  price: 0.5,
  size: 10,
  tick: 0.01,
  lado: 'back',
  clickAt: Date.now(),
  jaHedgeado: 0,
  entradaPura: 0,
  ...over,
});

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('placing a click against the holding', () => {
  it.each([
    {
      name: '20 free shares of this token: a lay for 10 at 0.60 sells 10 at 0.60 and buys nothing',
      position: { size: 20, avgPrice: 0.5, oppSize: 0, oppAvg: 0 },
      orders: [],
      sells: [['TOK', 0.6, 10, 'Lay abatendo o Back']],
      buys: [],
      warning: null,
    },
    {
      name: '20 shares all in a resting sell: buys 10 opposite at 0.40 as a new entry',
      position: { size: 20, avgPrice: 0.5, oppSize: 0, oppAvg: 0 },
      orders: [resting('s1', 'TOK', 'SELL', 0.7, 20)],
      sells: [],
      buys: [['OPP', 0.4, 10]],
      warning: t.entradaNova,
    },
    {
      name: '20 of each token: buys 10 opposite and says the other side is covered',
      position: { size: 20, avgPrice: 0.5, oppSize: 20, oppAvg: 0.4 },
      orders: [],
      sells: [],
      buys: [['OPP', 0.4, 10]],
      warning: t.jaCoberto,
    },
    {
      name: '3 free shares: the dust sale is skipped and 7 opposite are bought',
      position: { size: 3, avgPrice: 0.5, oppSize: 0, oppAvg: 0 },
      orders: [],
      sells: [],
      buys: [['OPP', 0.4, 7]],
      warning: t.poeiraNaoAbatida,
    },
    {
      name: '13 shares, 10 resting: a lay for 6 cannot reduce and sends nothing',
      position: { size: 13, avgPrice: 0.5, oppSize: 0, oppAvg: 0 },
      orders: [resting('s1', 'TOK', 'SELL', 0.7, 10)],
      sells: [],
      buys: [],
      warning: t.naoDaPraReduzir,
      size: 6,
    },
  ])('$name', async ({ position, orders, sells, buys, warning, size }) => {
    const s = await setup({ position, orders });
    s.book.setState({ selectedSize: size ?? 10 });
    s.ports.submitSell.mockResolvedValue('ok');
    await s.click('lay', 0.6);
    expect(s.ports.submitSell.mock.calls.map(([x]) => [x.token, x.price, x.size, x.label])).toEqual(sells);
    expect(s.ports.centralBuy.mock.calls).toEqual(buys);
    const shown = s.titles().filter((x) => x !== undefined);
    expect(shown).toEqual(warning ? [warning] : []);
    if (warning === t.entradaNova) expect([...own.newEntryIds(s.store.getState())]).toEqual([LIVE.orderID]);
    expect(s.store.getState().ghostClicks).toEqual([]);
  });

  it('warns once per token, and again after another token was warned', async () => {
    const s = await setup({ position: { size: 20, avgPrice: 0.5, oppSize: 20, oppAvg: 0.4 } });
    await s.click('lay', 0.6);
    await s.click('lay', 0.6);
    await s.click('back', 0.5);
    await s.click('lay', 0.6);
    expect(s.titles()).toEqual([t.jaCoberto, t.jaCoberto, t.jaCoberto]);
    expect(s.ports.centralBuy.mock.calls.map(([tok]) => tok)).toEqual(['OPP', 'OPP', 'TOK', 'OPP']);
  });

  it('a refused netting sale buys nothing', async () => {
    const s = await setup({ position: { size: 20, avgPrice: 0.5, oppSize: 0, oppAvg: 0 } });
    s.book.setState({ selectedSize: 30 });
    await s.click('lay', 0.6);
    expect(s.ports.submitSell).toHaveBeenCalledTimes(1);
    expect(s.ports.centralBuy).not.toHaveBeenCalled();
    expect(s.toasts()).toEqual([
      { title: t.abatimentoRecusado, description: t.abatimentoRecusadoAjuda(20, 10), variant: 'destructive' },
    ]);
  });

  it('a netting sale without an answer stops the click without the refusal notice', async () => {
    const s = await setup({ position: { size: 20, avgPrice: 0.5, oppSize: 0, oppAvg: 0 } });
    s.book.setState({ selectedSize: 30 });
    s.ports.submitSell.mockResolvedValue('incerta');
    await s.click('lay', 0.6);
    expect(s.ports.centralBuy).not.toHaveBeenCalled();
    expect(s.toasts()).toEqual([]);
  });

  it('a leftover under the minimum after a sale is not bought', async () => {
    const s = await setup({ position: { size: 8, avgPrice: 0.5, oppSize: 0, oppAvg: 0 } });
    s.ports.submitSell.mockResolvedValue('ok');
    await s.click('lay', 0.6);
    expect(s.ports.submitSell.mock.calls[0][0].size).toBe(8);
    expect(s.ports.centralBuy).not.toHaveBeenCalled();
    expect(s.titles()).toEqual([t.abatido]);
    expect(s.tags()).toContain('sobra.ignorada');
  });

  it.each([
    ['cotas', 'back', 0.25, ['TOK', 0.25, 10]],
    ['stake', 'back', 0.25, ['TOK', 0.25, 40]],
    ['stake', 'lay', 0.25, ['OPP', 0.75, 40]],
    ['liability', 'lay', 0.25, ['OPP', 0.75, 13.33]],
  ] as const)('in %s mode a %s at %s buys %j', async (valueMode, side, p, want) => {
    const s = await setup({ layout: { valueMode } });
    await s.click(side, p);
    expect(s.ports.centralBuy.mock.calls).toEqual([want]);
  });

  it('stops on a lay without an opposite token and on an invalid size', async () => {
    const noOpp = await setup({ search: '?token=TOK' });
    await noOpp.click('lay', 0.6);
    const bad = await setup();
    bad.book.setState({ selectedSize: 0 });
    await bad.click('back', 0.6);
    expect([...noOpp.titles(), ...bad.titles()]).toEqual([t.layIndisponivel, t.valorInvalido]);
    expect(noOpp.ports.centralBuy).not.toHaveBeenCalled();
    expect(bad.ports.centralBuy).not.toHaveBeenCalled();
  });

  it('a double click is two orders', async () => {
    const s = await setup();
    const a = s.controller.handleTrade('back', 0.5);
    const b = s.controller.handleTrade('back', 0.5);
    expect(s.store.getState().ghostClicks).toHaveLength(2);
    await Promise.all([a, b]);
    expect(s.ports.centralBuy).toHaveBeenCalledTimes(2);
    expect(s.store.getState().ghostClicks).toEqual([]);
  });

  it('hands the order over before the page redraws the click, and redraws its ghost row right after', async () => {
    const s = await setup();
    const seen: number[] = [];
    s.controller.view.subscribe((w) => seen.push(w.ghostClicks.length));
    const atSend: number[] = [];
    s.ports.centralBuy.mockImplementation(async () => {
      atSend.push(seen.length);
      return new Promise<OrderAnswer>(() => {});
    });
    void s.controller.handleTrade('back', 0.5);
    expect(s.store.getState().ghostClicks).toHaveLength(1);
    await flushPromises(20);
    expect(atSend).toEqual([0]);
    vi.advanceTimersByTime(0);
    expect(seen.at(-1)).toBe(1);
  });
});

describe('submitting a buy', () => {
  it.each([
    [4.99, 0.5, t.abaixoDoMinimo(t.minimoCotas(5)), t.abaixoDoMinimoAjuda(4.99, '2.50', 5, 1, 5, '2.50')],
    [6, 0.1, t.abaixoDoMinimo(t.minimoUsd(1)), t.abaixoDoMinimoAjuda(6, '0.60', 5, 1, 10, '1.00')],
  ])('%s shares at %s fail the minimum', async (size, price, title, description) => {
    const s = await setup();
    expect(await s.controller.entry.submitBuy(ticket({ size, price }))).toBe(false);
    expect(s.toasts()).toEqual([{ title, description, variant: 'destructive' }]);
    expect(s.ports.centralBuy).not.toHaveBeenCalled();
  });

  it.each([
    [14.29, 0.07],
    [6.67, 0.15],
  ])('%s shares at %s pass the minimum', async (size, price) => {
    const s = await setup();
    expect(await s.controller.entry.submitBuy(ticket({ size, price }))).toBe(true);
  });

  it('a back at 0.55 against an own lay at 0.52 is refused before sending', async () => {
    const s = await setup({ orders: [resting('mylay', 'OPP', 'BUY', 0.48, 10)] });
    await s.click('back', 0.55);
    expect(s.toasts()).toEqual([
      { title: t.cruzariaSuaOrdem, description: t.cruzariaSuaOrdemAjuda(1 / 0.52), variant: 'destructive' },
    ]);
    expect(s.ports.centralBuy).not.toHaveBeenCalled();
  });

  const balance =
    'not enough balance / allowance: balance: 2000000, sum of active orders: 500000, order amount: 3000000, fee estimate: 100000';
  it.each([
    ['Size (3) lower than the minimum: 5', t.abaixoDoMinimoCotas(5), t.recusaCompra(t.recusaQuanto('3'), 5)],
    ['Duplicated order', t.ordemRepetida, t.ordemDuplicada],
    ['order crosses the book', t.cruzariaSuaOrdem, t.recusaCruzamento],
    [balance, t.saldo.titulo, `${t.saldo.faltam(1.6)} · ${t.saldo.reservado(0.5)}`],
    ['market is closed', t.erroNaOrdem, 'market is closed'],
  ])('the refusal "%s" is notified', async (text, title, description) => {
    const answered = await setup();
    answered.ports.centralBuy.mockResolvedValue({ success: false, errorMsg: text });
    const thrown = await setup({ key: true, creds: true });
    thrown.ports.sendSignedOrder.mockRejectedValue(new HttpError(400, text));
    for (const s of [answered, thrown]) {
      expect(await s.controller.entry.submitBuy(ticket())).toBe(false);
      expect(s.toasts()).toEqual([{ title, description, variant: 'destructive' }]);
      expect(s.ports.noteExchangeRefusal).toHaveBeenCalledWith(text);
      expect(s.ports.noteRegionError).toHaveBeenCalledWith(text);
      expect(own.inFlightBuys(s.store.getState()).size).toBe(0);
      expect(own.pendingRows(s.store.getState())).toEqual([]);
      expect(s.tags()).toContain('erro.compra');
    }
    expect(thrown.tags().includes('recusa.saldo')).toBe(text === balance);
  });

  it('a refusal without a message says the exchange rejected it', async () => {
    const s = await setup();
    s.ports.centralBuy.mockResolvedValue({ success: false });
    await s.controller.entry.submitBuy(ticket());
    expect(s.toasts()).toEqual([{ title: t.erroNaOrdem, description: t.ordemRejeitada, variant: 'destructive' }]);
  });

  it('an error thrown before sending is a plain refusal', async () => {
    const message = TEXTS_PT.assinatura.contaNaoConfigurada;
    const s = await setup({ key: true, creds: false });
    s.ports.signedOrderForCentral.mockRejectedValue(new Error(message));
    vi.useRealTimers();
    expect(await s.controller.entry.submitBuy(ticket())).toBe(false);
    expect(s.ports.sendSignedOrder).not.toHaveBeenCalled();
    expect(s.toasts()).toEqual([{ title: t.erroNaOrdem, description: message, variant: 'destructive' }]);
    expect(own.inFlightBuys(s.store.getState()).size).toBe(0);
  });

  it('path A signs with the version read first, path B signs for the vendor, path C sends the bare order', async () => {
    const a = await setup({ key: true, creds: true });
    const b = await setup({ key: true, creds: false });
    const c = await setup();
    for (const s of [a, b, c]) expect(await s.controller.entry.submitBuy(ticket())).toBe(true);
    const order = { tokenId: 'TOK', price: 0.5, size: 10, tick: 0.01 };
    expect(a.ports.buyRequest).toHaveBeenCalledWith(order);
    expect(a.ports.versionOf.mock.invocationCallOrder[0]).toBeLessThan(a.ports.buyRequest.mock.invocationCallOrder[0]);
    expect(a.ports.sendSignedOrder.mock.calls[0].slice(0, 2)).toEqual(['TOK', 'v1']);
    expect(b.ports.signedOrderForCentral).toHaveBeenCalledWith(order);
    expect(b.ports.buyRequest).not.toHaveBeenCalled();
    expect(c.ports.centralBuy).toHaveBeenCalledWith('TOK', 0.5, 10);
  });

  it('a tick refusal on a changed tick re-sends once on the new grid; a second is an order error', async () => {
    const s = await setup({ key: true, creds: true });
    s.ports.sendSignedOrder.mockRejectedValue(new HttpError(400, 'invalid tick size'));
    s.ports.bookSnapshot.mockResolvedValue({ tick_size: '0.1' });
    expect(await s.controller.entry.submitBuy(ticket({ price: 0.53 }))).toBe(false);
    expect(s.ports.buyRequest.mock.calls.map(([o]) => [o.price, o.tick])).toEqual([
      [0.53, 0.01],
      [0.5, 0.1],
    ]);
    expect(s.bookCalls).toContainEqual(['ressincronizar']);
    expect(s.titles()).toEqual([t.tickTrocou, t.erroNaOrdem]);
    expect(s.ports.bookSnapshot).toHaveBeenCalledTimes(1);
  });

  it('a tick refusal on an unchanged tick is an order error without a retry', async () => {
    const s = await setup();
    s.ports.centralBuy.mockResolvedValue({ success: false, errorMsg: 'invalid price' });
    await s.controller.entry.submitBuy(ticket());
    expect(s.ports.centralBuy).toHaveBeenCalledTimes(1);
    expect(s.titles()).toEqual([t.erroNaOrdem]);
  });
});

describe('acknowledgements', () => {
  it('a live ack adds the pending row, keys the in-flight buy by the order id and reads at 0, 1.5, 3.5 and 6 s until unmount', async () => {
    const s = await setup();
    expect(await s.controller.entry.submitBuy(ticket())).toBe(true);
    const st = s.store.getState();
    expect(own.pendingRows(st)).toEqual([
      { id: LIVE.orderID, asset_id: 'TOK', price: 0.5, original_size: 10, size_matched: 0, side: 'BUY', _pendingAt: Date.now() },
    ]);
    expect([...own.inFlightBuys(st).keys()]).toEqual([LIVE.orderID]);
    expect(own.isClaimed(st, LIVE.orderID!)).toBe(true);
    expect(s.bookCalls).toContainEqual(['conferirBook']);
    const reads = () => [
      vi.mocked(s.trading.requestOrdersRefresh).mock.calls.length,
      vi.mocked(s.trading.refreshPositions).mock.calls.length,
    ];
    expect(reads()).toEqual([1, 1]);
    await vi.advanceTimersByTimeAsync(3_500);
    expect(reads()).toEqual([3, 3]);
    s.controller.stop();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(reads()).toEqual([3, 3]);
  });

  it('a matched ack proving 10 shares books them at once with a 90 s hold and adds no row', async () => {
    const s = await setup({ position: { size: 10, avgPrice: 0.4, oppSize: 0, oppAvg: 0 } });
    const answer = { success: true, orderID: 'm1', status: 'matched', makingAmount: '5', takingAmount: '10' };
    s.ports.centralBuy.mockResolvedValue(answer);
    await s.controller.entry.submitBuy(ticket());
    const st = s.store.getState();
    expect(st.position).toEqual({ size: 20, avgPrice: 0.45, oppSize: 0, oppAvg: 0 });
    expect(st.hold).toMatchObject({ until: Date.now() + 90_000, orderId: 'm1', kind: 'fill' });
    expect(countedIn(st, 'm1')).toBe(10);
    expect(own.pendingRows(st)).toEqual([]);
    expect(st.localAverage.prim).toBe(true);
  });

  it.each([
    ['an unproven "matched"', { status: 'matched' }, 0],
    ['a "delayed" with no amounts', { status: 'delayed' }, 1],
    ['a fill that reaches the size', { status: 'delayed', makingAmount: '4.995', takingAmount: '9.99' }, 0],
  ])('%s adds %s pending rows', async (_n, extra, rows) => {
    const s = await setup();
    s.ports.centralBuy.mockResolvedValue({ success: true, orderID: 'd1', ...extra });
    await s.controller.entry.submitBuy(ticket());
    expect(own.pendingRows(s.store.getState())).toHaveLength(rows);
  });

  it('books nothing when the user channel counted the order first', async () => {
    const s = await setup();
    seedOwnOrders(s.store, { counted: { m1: 10 } });
    s.ports.centralBuy.mockResolvedValue({
      success: true,
      orderID: 'm1',
      status: 'matched',
      makingAmount: '5',
      takingAmount: '10',
    });
    await s.controller.entry.submitBuy(ticket());
    expect(s.store.getState().position).toBeNull();
  });
});

describe('an order whose outcome is unknown', () => {
  const hang = () => new Promise<never>(() => {});
  it.each([
    ['no answer in 10 s', () => hang()],
    ['a network failure to the exchange', () => Promise.reject(new HttpError(0, 'Falha de rede'))],
    ['a network failure to the vendor', () => Promise.reject(new CentralError(0, 'Failed to fetch'))],
    ['a 2xx answer that is not JSON', () => Promise.reject(new CentralError(200, 'OK'))],
    ['a vendor 503', () => Promise.reject(new CentralError(503, 'Service Unavailable'))],
    ...UNKNOWN_OUTCOME_SENDS,
  ] as readonly UnknownOutcomeSend[])(
    '%s: checking notice, readings at once, in-flight buy kept, no retry',
    async (_n, answer) => {
      const s = await setup({ key: true, creds: true });
      s.ports.sendSignedOrder.mockImplementation(answer);
      const result = s.controller.entry.submitBuy(ticket());
      await vi.advanceTimersByTimeAsync(10_000);
      expect(await result).toBe(false);
      expect(s.toasts()).toEqual([{ title: t.resultadoIncerto, description: t.resultadoIncertoAjuda }]);
      expect(s.trading.fetchOpenOrders).toHaveBeenCalledWith(false);
      expect(s.trading.refreshPositions).toHaveBeenCalledTimes(1);
      expect(s.tags()).toContain('compra.incerta');
      expect(s.tags()).not.toContain('erro.compra');
      expect(inFlightBuySize(own.inFlightBuys(s.store.getState()), 'TOK', Date.now())).toBe(10);
      await vi.advanceTimersByTimeAsync(30_000);
      expect(s.ports.sendSignedOrder).toHaveBeenCalledTimes(1);
    },
  );

  it.each(EXCHANGE_REFUSALS)(
    "the exchange's %s stays a refusal: no checking notice, the in-flight buy dropped",
    async (_n, raw) => {
      const s = await setup({ key: true, creds: true });
      s.ports.sendSignedOrder.mockImplementation(async () => refusalOf(raw));
      expect(await s.controller.entry.submitBuy(ticket())).toBe(false);
      expect(s.titles()).not.toContain(t.resultadoIncerto);
      expect(s.tags()).toContain('erro.compra');
      expect(inFlightBuySize(own.inFlightBuys(s.store.getState()), 'TOK', Date.now())).toBe(0);
    },
  );

  it('does not time out before 10 s', async () => {
    const s = await setup();
    s.ports.centralBuy.mockImplementation(() => hang());
    void s.controller.entry.submitBuy(ticket());
    await vi.advanceTimersByTimeAsync(9_999);
    expect(s.toasts()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.titles()).toEqual([t.resultadoIncerto]);
  });

  it('a late ack adds the pending row and the ids and starts the readings, but books no fill', async () => {
    const s = await setup();
    let answer!: (a: OrderAnswer) => void;
    s.ports.centralBuy.mockImplementation(() => new Promise((r) => (answer = r)));
    void s.controller.entry.submitBuy(ticket());
    await vi.advanceTimersByTimeAsync(10_000);
    vi.mocked(s.trading.refreshPositions).mockClear();
    answer({ success: true, orderID: 'late1', status: 'delayed', makingAmount: '2', takingAmount: '4' });
    await flushPromises();
    const st = s.store.getState();
    expect(own.pendingRows(st).map((r) => [r.id, r.size_matched])).toEqual([['late1', 4]]);
    expect(own.isClaimed(st, 'late1')).toBe(true);
    expect([...own.inFlightBuys(st).keys()]).toEqual(['late1']);
    expect(st.position).toBeNull();
    expect(s.trading.refreshPositions).toHaveBeenCalledTimes(1);
    expect(s.trading.requestOrdersRefresh).toHaveBeenCalledTimes(1);
  });

  it('a listed order is the buy whose answer never came: once it fills, the next click nets against it only once', async () => {
    const s = await setup({ key: true, creds: true, position: { size: 0, avgPrice: 0, oppSize: 20, oppAvg: 0.4 } });
    s.ports.sendSignedOrder.mockImplementationOnce(() => Promise.reject(new CentralError(503, 'Service Unavailable')));
    const result = s.controller.entry.submitBuy(ticket());
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await result).toBe(false);
    // The reading the unknown outcome asked for lists the order; then the user channel fills it.
    s.store.getState().seedUnplacedOrder(resting('0xlisted', 'TOK', 'BUY', 0.5, 10));
    const booking = quietFillBooking(s.store, { bookLive: () => false, bookHasSize: () => false });
    booking.onOrderEvent({
      id: '0xlisted',
      asset_id: 'TOK',
      side: 'BUY',
      price: '0.5',
      original_size: '10',
      size_matched: '10',
      status: 'MATCHED',
    });
    expect(s.store.getState().position).toMatchObject({ size: 10, oppSize: 20 });
    expect(inFlightBuySize(own.inFlightBuys(s.store.getState()), 'TOK', Date.now())).toBe(0);
    // 10 of the 20 opposite shares are unhedged: a back for 10 sells them, it does not buy 10 more.
    s.book.setState({ selectedSize: 10 });
    s.ports.submitSell.mockResolvedValue('ok');
    await s.click('back', 0.5);
    expect(s.ports.submitSell.mock.calls.map(([x]) => [x.token, x.size])).toEqual([['OPP', 10]]);
    expect(s.ports.sendSignedOrder).toHaveBeenCalledTimes(1);
  });

  it('a late refusal is a refusal without the tick retry', async () => {
    const s = await setup();
    let answer!: (a: OrderAnswer) => void;
    s.ports.centralBuy.mockImplementation(() => new Promise((r) => (answer = r)));
    void s.controller.entry.submitBuy(ticket());
    await vi.advanceTimersByTimeAsync(10_000);
    answer({ success: false, errorMsg: 'invalid tick size' });
    await flushPromises(20);
    expect(s.titles()).toEqual([t.resultadoIncerto, t.erroNaOrdem]);
    expect(s.ports.bookSnapshot).not.toHaveBeenCalled();
    expect(s.ports.centralBuy).toHaveBeenCalledTimes(1);
    expect(own.inFlightBuys(s.store.getState()).size).toBe(0);
  });
});

describe("a click's path carries only its order", () => {
  it("an earlier click's follow-up reading falling due meanwhile waits until the order is handed over", async () => {
    const s = await setup();
    await s.click('back', 0.5);
    expect(s.ports.centralBuy).toHaveBeenCalledTimes(1);
    let armed!: (v: boolean) => void;
    vi.mocked(s.deps.hasSigningKey).mockImplementationOnce(() => new Promise((r) => (armed = r)));
    const second = s.click('back', 0.49);
    await flushPromises(20);
    vi.mocked(s.trading.refreshPositions).mockClear();
    vi.mocked(s.trading.requestOrdersRefresh).mockClear();
    await vi.advanceTimersByTimeAsync(1_500);
    expect(s.trading.refreshPositions).not.toHaveBeenCalled();
    expect(s.trading.requestOrdersRefresh).not.toHaveBeenCalled();
    armed(false);
    await second;
    await vi.advanceTimersByTimeAsync(0);
    expect(s.ports.centralBuy).toHaveBeenCalledTimes(2);
    const handed = s.ports.centralBuy.mock.invocationCallOrder[1];
    expect(vi.mocked(s.trading.refreshPositions).mock.invocationCallOrder[0]).toBeGreaterThan(handed);
    expect(vi.mocked(s.trading.requestOrdersRefresh).mock.invocationCallOrder[0]).toBeGreaterThan(handed);
  });
});

describe("an order's vault reads", () => {
  it('answer which path is armed, with no other vault question, and reach the builder of the path taken', async () => {
    const cases = [
      { key: true, creds: true, built: 'buyRequest' },
      { key: true, creds: false, built: 'signedOrderForCentral' },
      { key: false, creds: false, built: null },
    ] as const;
    for (const c of cases) {
      let answer!: (v: { key: boolean; creds: boolean }) => void;
      const reads = {
        armed: new Promise<{ key: boolean; creds: boolean }>((r) => (answer = r)),
        creds: Promise.resolve(null),
        clients: Promise.reject(new Error('unused')),
      };
      reads.clients.catch(() => {});
      const orders = { ...fakeOrderPorts(), startOrderReads: vi.fn(() => reads) };
      orders.sendSignedOrder.mockResolvedValue(LIVE);
      const s = await setup({ overrides: { orders } });
      // The window's own start asks them; the order must not.
      vi.mocked(s.deps.hasSigningKey).mockClear();
      vi.mocked(s.deps.hasL2Creds).mockClear();
      const done = s.controller.entry.submitBuy(ticket());
      await flushPromises(5);
      expect(orders.startOrderReads).toHaveBeenCalledTimes(1);
      answer({ key: c.key, creds: c.creds });
      expect(await done).toBe(true);
      expect(s.deps.hasSigningKey).not.toHaveBeenCalled();
      expect(s.deps.hasL2Creds).not.toHaveBeenCalled();
      const order = { tokenId: 'TOK', price: 0.5, size: 10, tick: 0.01 };
      for (const port of ['buyRequest', 'signedOrderForCentral'] as const) {
        if (port === c.built) expect(orders[port]).toHaveBeenCalledWith(order, reads);
        else expect(orders[port]).not.toHaveBeenCalled();
      }
      if (!c.built) expect(orders.centralBuy).toHaveBeenCalledTimes(1);
    }
  });
});

describe("a click's vault reads", () => {
  const readsFor = () => {
    const reads = {
      armed: Promise.resolve({ key: true, creds: true }),
      creds: Promise.resolve(null),
      clients: Promise.reject(new Error('unused')),
    };
    reads.clients.catch(() => {});
    return reads;
  };

  it("go out before the click's own checks and are the ones its buy is built with", async () => {
    const reads = readsFor();
    const orders = { ...fakeOrderPorts(), startOrderReads: vi.fn(() => reads) };
    orders.sendSignedOrder.mockResolvedValue(LIVE);
    const s = await setup({ overrides: { orders } });
    vi.mocked(s.deps.logDiag).mockClear();
    const done = s.controller.handleTrade('back', 0.5);
    const logged = vi.mocked(s.deps.logDiag).mock;
    const firstCheck = logged.invocationCallOrder[logged.calls.findIndex(([tag]) => tag === 'clique.ordem')];
    expect(orders.startOrderReads.mock.invocationCallOrder[0]).toBeLessThan(firstCheck);
    await flushPromises(20);
    await done;
    expect(orders.startOrderReads).toHaveBeenCalledTimes(1);
    expect(orders.buyRequest).toHaveBeenCalledWith(expect.objectContaining({ tokenId: 'TOK', price: 0.5 }), reads);
  });

  it('are read anew for a buy that waits behind a sale', async () => {
    const first = readsFor();
    const second = readsFor();
    const orders = { ...fakeOrderPorts(), startOrderReads: vi.fn().mockReturnValueOnce(first).mockReturnValueOnce(second) };
    orders.sendSignedOrder.mockResolvedValue(LIVE);
    orders.submitSell.mockResolvedValue('ok');
    const s = await setup({ overrides: { orders }, position: { size: 10, avgPrice: 0.5, oppSize: 0, oppAvg: 0 } });
    s.book.setState({ selectedSize: 20 });
    await s.click('lay', 0.6);
    expect(orders.submitSell).toHaveBeenCalledTimes(1);
    expect(orders.buyRequest).toHaveBeenCalledTimes(1);
    expect(orders.buyRequest.mock.calls[0][1]).toBe(second);
  });
});
