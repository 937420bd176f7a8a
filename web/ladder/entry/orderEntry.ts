/**
 * A click on a ladder row becomes an order: a size from the value mode,
 * netted against the other side's holding, checked against the minimums and
 * the trader's own resting orders, and sent by the path the armed secrets
 * allow. Every refusal ends the click with a notification; an order whose
 * answer never came is treated as possibly live, never as refused.
 */
import { cutId, cutText, type DiagTag } from '@app/diag';
import type { LadderAvisosTexts } from '@app/texts/shape';
import type { ToastInput } from '@app/toast';
import type { BookState } from '@market/bookStore';
import type { LadderLayout } from '@ladder/layout';
import type { OrderTicket } from '@account/signingTypes';
import type { OrderReads } from '@account/orderRequests';
import { layPrice } from '@ladder/math/sides';
import { SIZE_EPSILON } from '@ladder/math/constants';
import { findSelfCross, ladderOrderRow } from '@ladder/math/orderRows';
import type { LadderOrderRow } from '@ladder/math/records';
import { orderAnswerId, type OrderAnswer } from '@ladder/rest/records';
import * as own from '@ladder/state/ownOrders';
import type { GhostClick } from '@ladder/state/records';
import { effectiveValueMode, freeShares, inFlightBuySize } from '@ladder/state/derived';
import type { LadderSelectors } from '@ladder/state/selectors';
import type { LadderWindowStore } from '@ladder/state/store';
import { LADDER_TIMERS, type LadderClock } from '@ladder/state/timers';
import { addPendingRow, applyOptimisticBuy, type BookingContext } from '@ladder/send/booking';
import { isDisproportionate, liquidityAt } from '@ladder/send/liquidity';
import { checkOrderMinimum, MIN_ORDER_SHARES, MIN_ORDER_USD, minimumText } from '@ladder/send/minimum';
import {
  balanceRefusalBreakdown,
  balanceRefusalToast,
  crossRefusalText,
  duplicateRefusalText,
  isBalanceRefusal,
  isTickError,
  minimumRefusalText,
} from '@ladder/send/refusals';
import type { OrderPorts } from '@ladder/send/ports';
import { ORDER_ANSWER_TIMEOUT_MS, priceOnNewTick, sendOrder, type SendTimings } from '@ladder/send/send';
import { armedFor } from '@ladder/send/armed';
import type { BuyTicket, ClickSide } from '@ladder/send/tickets';
import { newGhostClick, pruneGhostClicks, removeGhostClick, setGhostSize } from './ghostClicks';
import { isDustNetting, splitNetting } from './netting';
import './diagTags';

export type { BuyTicket, ClickSide } from '@ladder/send/tickets';

/** What order entry reaches outside the window's state; the window's dependencies hand it in. */
export interface OrderEntryDeps {
  book: {
    getState(): Pick<BookState, 'bids' | 'asks' | 'tickSize' | 'selectedSize' | 'conferirBook' | 'ressincronizar'>;
  };
  texts(): LadderAvisosTexts;
  logDiag(tag: DiagTag, data?: unknown): void;
  toast(input: ToastInput): void;
  readLayout(): LadderLayout;
  hasSigningKey(): Promise<boolean>;
  hasL2Creds(): Promise<boolean>;
  orders: OrderPorts;
  trading: {
    fetchOpenOrders(silent: boolean, maxAge?: number): void;
    refreshPositions(): void;
    requestOrdersRefresh(): void;
  };
}

export interface OrderEntryOptions {
  store: LadderWindowStore;
  deps: OrderEntryDeps;
  clock: LadderClock;
  selectors: LadderSelectors;
  /** Runs `run` after `ms` on the window's clock while the window is mounted. */
  after(ms: number, run: () => void): void;
  /** How long an order's answer is awaited before its outcome counts as unknown. */
  answerTimeoutMs?: number;
  /** Holds the page's redraws while a click's order is prepared; returns the release. */
  holdViews?(): () => void;
}

export interface OrderEntry {
  handleTrade(side: ClickSide, ladderPrice: number): Promise<void>;
  placeClickOrder(side: ClickSide, p: number, ghostId: number): Promise<void>;
  submitBuy(ticket: BuyTicket): Promise<boolean>;
  /** Runs `run` now, or, while a click prepares its order, right after that order is handed over. */
  afterClickPath(run: () => void): void;
}

const MOTIVO_MAX = 160;
const round2 = (x: number) => Math.round(x * 100) / 100;
const fixed2 = (x: number) => x.toFixed(2);

export function createOrderEntry({
  store,
  deps,
  clock,
  selectors,
  after,
  answerTimeoutMs = ORDER_ANSWER_TIMEOUT_MS,
  holdViews,
}: OrderEntryOptions): OrderEntry {
  const booking: BookingContext = { store, now: () => clock.now(), logDiag: deps.logDiag };
  const texts = () => deps.texts();
  const book = () => deps.book.getState();
  const log = deps.logDiag;
  const destructive = (title: string, description?: string) => deps.toast({ title, description, variant: 'destructive' });
  // Each warning remembers only the last token it was shown for.
  const lastWarned = { poeira: '', entradaNova: '', jaCoberto: '' };
  let flightCounter = 0;

  function warnOnce(which: keyof typeof lastWarned, token: string, title: string, description: string) {
    if (lastWarned[which] === token) return;
    lastWarned[which] = token;
    deps.toast({ title, description });
  }

  function heldOf(token: string): number {
    const { position, params } = store.getState();
    if (!position || !token) return 0;
    if (token === params.token) return position.size;
    if (token === params.opp) return position.oppSize;
    return 0;
  }

  function ladderRows(): LadderOrderRow[] {
    const s = store.getState();
    const rows: LadderOrderRow[] = [];
    for (const o of selectors.visibleOrders(s)) {
      const row = ladderOrderRow(o, s.params.token, s.params.opp);
      if (row) rows.push(row);
    }
    return rows;
  }

  function updateGhosts(change: (ghosts: GhostClick[]) => GhostClick[]) {
    store.setState({ ghostClicks: change(store.getState().ghostClicks) });
  }

  function setInFlight(key: string, entry: { token: string; size: number; at: number }, price: number) {
    store.setState({ ownOrders: own.setInFlightBuy(store.getState().ownOrders, key, entry, price) });
  }

  function refusedInFlight(key: string) {
    store.setState({ ownOrders: own.refuse(store.getState().ownOrders, key) });
  }

  /** The buy's answer came: its in-flight record moves to the exchange's id, or is forgotten without one. */
  function answerInFlight(key: string, id: string | undefined) {
    const acked = own.acknowledge(store.getState().ownOrders, key, id);
    store.setState({ ownOrders: id ? acked : own.setInFlightBuy(acked, key, null) });
  }

  // A click's path, from the press to its order handed to the network, carries
  // nothing but that order: readings falling due meanwhile (an earlier click's
  // follow-up readings) wait and run right after the order has gone out, and
  // the page draws what the click changed (its ghost row) once the order is
  // on its way, not before.
  interface ClickHold {
    done: boolean;
    releaseViews?: () => void;
  }
  const preparing: ClickHold[] = [];
  let heldReadings: (() => void)[] = [];

  function clickStarts(): ClickHold {
    const hold: ClickHold = { done: false, releaseViews: holdViews?.() };
    preparing.push(hold);
    return hold;
  }

  function clickPrepared(hold = preparing.find((h) => !h.done)) {
    if (!hold || hold.done) return;
    hold.done = true;
    preparing.splice(preparing.indexOf(hold), 1);
    const held = preparing.length > 0 ? [] : heldReadings;
    if (preparing.length === 0) heldReadings = [];
    const { releaseViews } = hold;
    if (!releaseViews && held.length === 0) return;
    // A timer, so the order's own request is handed over first.
    after(0, () => {
      releaseViews?.();
      for (const run of held) run();
    });
  }

  function afterClickPath(run: () => void) {
    if (preparing.length > 0) heldReadings.push(run);
    else run();
  }

  function readingsNow(silent: boolean) {
    if (preparing.length > 0) {
      heldReadings.push(() => readingsNow(silent));
      return;
    }
    if (silent) deps.trading.requestOrdersRefresh();
    else deps.trading.fetchOpenOrders(false);
    deps.trading.refreshPositions();
  }

  function readingsAfterAck() {
    for (const ms of LADDER_TIMERS.afterBuyAck) {
      if (ms === 0) readingsNow(true);
      else after(ms, () => readingsNow(true));
    }
  }

  // ---- the send, bounded ------------------------------------------------------

  /**
   * Builds the request by the armed path; throws before anything is sent.
   * `started` are the order's vault reads when its click started them.
   */
  async function prepare(ticket: BuyTicket, started?: OrderReads): Promise<() => Promise<OrderAnswer>> {
    const order: OrderTicket = { tokenId: ticket.token, price: ticket.price, size: ticket.size, tick: ticket.tick };
    // The order's own vault reads also tell which path is armed: one wait, and nothing else asked.
    const reads = started ?? deps.orders.startOrderReads?.();
    const { key, creds } = await armedFor(reads, deps);
    if (!key) return () => deps.orders.centralBuy(ticket.token, ticket.price, ticket.size);
    const versao = await deps.orders.versionOf(ticket.token);
    const { orders } = deps;
    const request = creds
      ? await (reads ? orders.buyRequest(order, reads) : orders.buyRequest(order))
      : await (reads ? orders.signedOrderForCentral(order, reads) : orders.signedOrderForCentral(order));
    return () => deps.orders.sendSignedOrder(ticket.token, versao, request);
  }

  // ---- acknowledgement and refusals --------------------------------------------

  function acknowledged(ticket: BuyTicket, answer: OrderAnswer, flightKey: string, timings: SendTimings, late: boolean): boolean {
    book().conferirBook();
    const id = orderAnswerId(answer);
    log('ack.compra', {
      ...timings,
      lado: ticket.lado,
      status: answer.status ?? null,
      id: id ? cutId(id) : null,
      making: answer.makingAmount ?? answer.making_amount ?? null,
      taking: answer.takingAmount ?? answer.taking_amount ?? null,
      trades: answer.tradeIDs?.length ?? 0,
      preco: ticket.price,
      size: ticket.size,
      ...(late ? { tardio: true } : {}),
    });
    answerInFlight(flightKey, id);
    if (id && ticket.jaHedgeado >= SIZE_EPSILON) {
      store.setState({ ownOrders: own.markNewEntry(store.getState().ownOrders, id) });
    }
    addPendingRow(booking, answer, ticket.token, ticket.price, ticket.size, 'BUY');
    // A late answer may already be in a positions reading: booking it again would count it twice.
    if (!late) applyOptimisticBuy(booking, answer, ticket.token, ticket.price, ticket.size);
    readingsAfterAck();
    return true;
  }

  async function refused(ticket: BuyTicket, text: string, flightKey: string, allowRetry: boolean): Promise<boolean> {
    const t = texts();
    refusedInFlight(flightKey);
    log('erro.compra', {
      lado: ticket.lado,
      token: cutId(ticket.token),
      preco: ticket.price,
      size: ticket.size,
      motivo: cutText(text, MOTIVO_MAX),
    });
    if (allowRetry && !ticket.retentativaTick && isTickError(text)) {
      const moved = await priceOnNewTick({
        token: ticket.token,
        price: ticket.price,
        tick: ticket.tick,
        side: 'BUY',
        bookSnapshot: deps.orders.bookSnapshot,
        logRefusal: (data) => log('tick.recusado', { lado: ticket.lado, token: cutId(ticket.token), ...data }),
      });
      if (moved) {
        book().ressincronizar();
        deps.toast({ title: t.tickTrocou });
        return submitBuy({ ...ticket, price: moved.price, tick: moved.tick, retentativaTick: true });
      }
    }
    deps.orders.noteExchangeRefusal(text);
    deps.orders.noteRegionError(text);
    const minimum = minimumRefusalText(text, false, t);
    const duplicate = minimum ? null : duplicateRefusalText(text, t);
    const cross = minimum || duplicate ? null : crossRefusalText(text, t);
    const balance = minimum || duplicate || cross || !isBalanceRefusal(text) ? null : balanceRefusalToast(text, ticket.presas, t);
    if (balance) {
      const b = balanceRefusalBreakdown(text);
      log('recusa.saldo', {
        contexto: ticket.presas ? 'saida' : 'clique',
        lado: ticket.lado,
        preco: ticket.price,
        size: ticket.size,
        falta: balance.falta,
        saldo: b?.saldo ?? null,
        emOrdens: b?.emOrdens ?? null,
        pedido: b?.pedido ?? null,
        ...(ticket.presas ? { cotasPresas: ticket.presas.cotas, vendasPlantadas: ticket.presas.vendas } : {}),
      });
      destructive(balance.titulo, balance.texto);
      return false;
    }
    const title = minimum
      ? t.abaixoDoMinimoCotas(MIN_ORDER_SHARES)
      : duplicate
        ? t.ordemRepetida
        : cross
          ? t.cruzariaSuaOrdem
          : t.erroNaOrdem;
    destructive(title, minimum ?? duplicate ?? cross ?? text);
    return false;
  }

  /** The answer did not come in time or said nothing: the order may be live or filled. */
  function outcomeUnknown(ticket: BuyTicket, sentAt: number): boolean {
    const t = texts();
    deps.toast({ title: t.resultadoIncerto, description: t.resultadoIncertoAjuda });
    readingsNow(false);
    log('compra.incerta', { lado: ticket.lado, preco: ticket.price, size: ticket.size, ms: clock.now() - sentAt });
    // The in-flight buy stays for its lifetime, so another click counts these shares.
    return false;
  }

  // ---- submitting a buy ------------------------------------------------------------

  async function submitBuy(ticket: BuyTicket, reads?: OrderReads): Promise<boolean> {
    const t = texts();
    const check = checkOrderMinimum(ticket.size, ticket.price);
    if (!check.ok) {
      log('minimo.barrou', { lado: ticket.lado, preco: ticket.price, size: ticket.size, barrouPor: check.barrouPor });
      destructive(
        t.abaixoDoMinimo(minimumText(check, t)),
        t.abaixoDoMinimoAjuda(
          ticket.size,
          fixed2(check.usd),
          MIN_ORDER_SHARES,
          MIN_ORDER_USD,
          check.cotasNecessarias,
          fixed2(check.cotasNecessarias * ticket.price),
        ),
      );
      return false;
    }

    const { params } = store.getState();
    const isLay = ticket.token === params.opp && ticket.token !== params.token;
    const crossed = findSelfCross({ isLay, ladderPrice: isLay ? 1 - ticket.price : ticket.price }, ladderRows());
    if (crossed) {
      log('ordem.cruzaria', { lado: ticket.lado, preco: ticket.price, id: cutId(crossed.id), linha: crossed.ladderPrice });
      destructive(t.cruzariaSuaOrdem, t.cruzariaSuaOrdemAjuda(crossed.odd));
      return false;
    }

    const cost = fixed2(ticket.size * ticket.price);
    if (ticket.jaHedgeado >= SIZE_EPSILON) {
      warnOnce('entradaNova', ticket.token, t.entradaNova, t.entradaNovaAjuda(ticket.jaHedgeado, cost));
    } else if (ticket.entradaPura >= SIZE_EPSILON) {
      warnOnce('jaCoberto', ticket.token, t.jaCoberto, t.jaCobertoAjuda(ticket.entradaPura, cost));
    }

    flightCounter += 1;
    const flightKey = `voo_${flightCounter}`;
    setInFlight(flightKey, { token: ticket.token, size: ticket.size, at: clock.now() }, ticket.price);

    return sendOrder({
      clock,
      timeoutMs: answerTimeoutMs,
      clickAt: ticket.clickAt,
      refusalFallback: t.ordemRejeitada,
      prepare: () => prepare(ticket, reads).finally(() => clickPrepared()),
      acknowledged: (answer, timings, late) => acknowledged(ticket, answer, flightKey, timings, late),
      refused: (text, retries) => refused(ticket, text, flightKey, retries),
      outcomeUnknown: (sentAt) => outcomeUnknown(ticket, sentAt),
    });
  }

  // ---- placing a click ---------------------------------------------------------------

  async function placeClickOrder(side: ClickSide, p: number, ghostId: number, reads?: OrderReads): Promise<void> {
    const t = texts();
    const clickAt = clock.now();
    log('clique.ordem', { lado: side, preco: p });
    const b = book();
    const s0 = b.selectedSize;
    const tick = b.tickSize > 0 ? b.tickSize : 0.01;
    const { params } = store.getState();
    const { token, opp } = params;

    if (side === 'lay' && !opp) {
      destructive(t.layIndisponivel, t.layIndisponivelAjuda);
      return;
    }
    const boughtToken = side === 'back' ? token : opp;
    const buyPrice = side === 'back' ? p : layPrice(p, tick);

    const layout = deps.readLayout();
    const mode = effectiveValueMode(layout, store.getState().windowValueMode);
    const size = mode === 'cotas' ? s0 : round2(side === 'lay' && mode === 'liability' ? s0 / (1 - p) : s0 / p);
    if (!Number.isFinite(size) || !(size > 0)) {
      destructive(t.valorInvalido, t.valorInvalidoAjuda);
      return;
    }

    updateGhosts((g) => setGhostSize(g, ghostId, size));
    const liq = liquidityAt(b.bids, b.asks, p, side);
    log('clique.liquidez', {
      lado: side,
      preco: p,
      pedido: size,
      naFila: liq.naFila,
      paraCasar: liq.paraCasar,
      niveis: liq.niveis,
      leitura: layout.swapDepth ? 'casa' : 'fila',
      desproporcional: isDisproportionate(size, liq.paraCasar, 3),
    });

    const sellToken = side === 'back' ? opp : token;
    const sellPrice = side === 'back' ? layPrice(p, tick) : p;
    const now = clock.now();
    const s = store.getState();
    const oppositeHeld = sellToken ? heldOf(sellToken) : 0;
    const sameSideHeld = heldOf(boughtToken) + inFlightBuySize(own.inFlightBuys(s), boughtToken, now);
    const oppositeFree = freeShares(selectors.visibleOrders(s), own.sellReservations(s), sellToken, oppositeHeld, now);

    const split = splitNetting(size, oppositeHeld, oppositeFree, sameSideHeld);
    const { abater, jaHedgeado, abrir, entradaPura } = split;
    if (jaHedgeado >= SIZE_EPSILON || entradaPura >= SIZE_EPSILON) {
      log('clique.entrada.nova', { lado: side, preco: p, pedido: size, jaHedgeado, entradaPura });
    }

    const buyPartOk = checkOrderMinimum(abrir, buyPrice).ok;
    const dust = isDustNetting(abater, MIN_ORDER_SHARES, buyPartOk);
    if (dust) {
      log('abate.poeira', { lado: side, abater, abrir });
      warnOnce('poeira', sellToken, t.poeiraNaoAbatida, t.poeiraNaoAbatidaAjuda(abater, MIN_ORDER_SHARES));
    }
    if (!dust && abater >= SIZE_EPSILON && abater < MIN_ORDER_SHARES && jaHedgeado >= SIZE_EPSILON) {
      log('abate.condenado', { lado: side, abater, jaHedgeado, abrir });
      destructive(t.naoDaPraReduzir, t.naoDaPraReduzirAjuda(abater, MIN_ORDER_SHARES, jaHedgeado));
      return;
    }

    let sold = false;
    let buyReads = reads;
    if (!dust && abater >= SIZE_EPSILON) {
      log('abate', { lado: side, token: cutId(sellToken), preco: sellPrice, abater, abrir });
      // The sale is this click's first order: readings held for it may go once it is on its way.
      clickPrepared();
      // The buy after it reads the vault anew, once the sale is done.
      buyReads = undefined;
      let result: 'ok' | 'recusada' | 'incerta' = 'recusada';
      try {
        result = await deps.orders.submitSell({
          token: sellToken,
          price: sellPrice,
          size: abater,
          label: side === 'lay' ? 'Lay abatendo o Back' : 'Back abatendo o Lay',
          estimatedFill: sellPrice,
        });
      } catch {
        result = 'recusada';
      }
      if (result === 'incerta') {
        // The sale may still fill: buying the surplus now could open a position the trader did not ask for.
        log('abate.abortado', { lado: side, abater, abrir, incerta: true });
        return;
      }
      if (result !== 'ok') {
        log('abate.abortado', { lado: side, abater, abrir });
        destructive(t.abatimentoRecusado, t.abatimentoRecusadoAjuda(abater, abrir));
        return;
      }
      sold = true;
    }

    let buySize = size;
    if (oppositeHeld >= SIZE_EPSILON) {
      buySize = abrir;
      if (abrir < SIZE_EPSILON) return;
      const rest = checkOrderMinimum(abrir, buyPrice);
      if (!rest.ok) {
        log('sobra.ignorada', { lado: side, abrir, preco: buyPrice, vendido: sold });
        deps.toast({
          title: sold ? t.abatido : t.nadaAAbrir,
          description: t.sobraAbaixoDoMinimo(abrir, fixed2(abrir * buyPrice), minimumText(rest, t)),
        });
        return;
      }
    }

    await submitBuy(
      {
        token: boughtToken,
        price: buyPrice,
        size: buySize,
        tick,
        lado: side,
        clickAt,
        jaHedgeado,
        entradaPura,
      },
      buyReads,
    );
  }

  async function handleTrade(side: ClickSide, ladderPrice: number): Promise<void> {
    const hold = clickStarts();
    // The order's vault reads go out with the press: the bridge answers while the click is checked.
    // A click that ends before its order leaves them unused; they change nothing.
    const reads = deps.orders.startOrderReads?.();
    const ghost = newGhostClick(ladderPrice, side, clock.now());
    updateGhosts((g) => [...pruneGhostClicks(g, clock.now()), ghost]);
    try {
      await placeClickOrder(side, ladderPrice, ghost.id, reads);
    } catch (e) {
      console.warn('order entry', e);
    } finally {
      clickPrepared(hold);
      updateGhosts((g) => removeGhostClick(g, ghost.id));
    }
  }

  return { handleTrade, placeClickOrder, submitBuy, afterClickPath };
}
