/**
 * Every sale the ladder makes: the netting sale of a click, the exit at a
 * chosen odds from the P/L column and the market close. A sale reserves the
 * shares it sells, books the fill its acknowledgement proves, and copes with
 * the exchange's refusals: a changed tick, shares still held by the trader's
 * own orders or still settling, and a shown position larger than the real
 * balance. A sale whose answer never came may be live or filled, so it is
 * neither retried nor reported as refused.
 */
import { cutId, cutText, type DiagTag } from '@app/diag';
import type { LadderAvisosTexts } from '@app/texts/shape';
import type { ToastInput } from '@app/toast';
import type { OrderRequest, OrderTicket } from '@account/signingTypes';
import type { OrderReads } from '@account/orderRequests';
import type { CancelBeforeExit } from '@ladder/layout';
import { addPendingRow, type BookingContext } from '@ladder/send/booking';
import { isDisproportionate, liquidityAt } from '@ladder/send/liquidity';
import { MIN_ORDER_SHARES } from '@ladder/send/minimum';
import { crossRefusalText, isTickError, minimumRefusalText } from '@ladder/send/refusals';
import { ORDER_ANSWER_TIMEOUT_MS, priceOnNewTick, sendOrder, type SendTimings } from '@ladder/send/send';
import { armedFor } from '@ladder/send/armed';
import type { BuyTicket } from '@ladder/send/tickets';
import { isTerminalCancelRefusal } from '@ladder/cancel/verdicts';
import { reservationFilled } from '@ladder/fills/booking';
import { SIZE_EPSILON } from '@ladder/math/constants';
import { inferFill } from '@ladder/math/fillInference';
import { cents, round6 } from '@ladder/math/numbers';
import { markLocalRealizedChange } from '@ladder/math/realizedFilter';
import type { LadderPosition, OpenOrderRow } from '@ladder/math/records';
import type { CancelVerdict } from '@ladder/rest/cancelVerdict';
import { orderAnswerId, type OrderAnswer } from '@ladder/rest/records';
import { freeShares, openSellsAndReservations, SELL_RESERVATION_MS } from '@ladder/state/derived';
import { orderRemaining } from '@ladder/state/registries';
import { bookFillOnSide } from '@ladder/state/bookedFills';
import * as own from '@ladder/state/ownOrders';
import type { LadderWindowStore } from '@ladder/state/store';
import { LADDER_TIMERS, type LadderClock } from '@ladder/state/timers';
import { exitVwap, type PriceLevels } from './exitVwap';
import { balanceFromRefusal, isSellRetryKind, phantomPositionSize, SELL_RETRY_DELAYS_MS, sellRefusalKind } from './refusalKinds';
import { splitPairs } from './splitPairs';
import './diagTags';

/** "ok": acknowledged, or the position it was to close is gone; "incerta": no answer that says what happened. */
export type SellResult = 'ok' | 'recusada' | 'incerta';

/** A sale's answer when the exchange refuses without saying why. */
export const SELL_REFUSED_FALLBACK = 'Venda rejeitada pela Polymarket';
/** The exit's sale label; followed by the odds with two decimals, in every language. */
export const EXIT_LABEL = 'Travar em ';

export interface SellLeg {
  token: string;
  qty: number;
  /** Average price paid. */
  med: number;
  label: string;
  /** Expected average price from the book; 0 when the book cannot take the quantity. */
  vwap: number;
  /** Limit price sent. */
  limite: number;
  /** A price to value the leg when the book is empty. */
  fallback: number;
}

export interface SellBook {
  tickSize: number;
  bids: PriceLevels;
  asks: PriceLevels;
  bestBid: number;
  bestAsk: number;
  /** The book's current price (last trade, else mid); none when unknown. */
  currentPrice: number | null;
  conferirBook(): void;
  ressincronizar(): void;
}

export interface SellsDeps {
  store: LadderWindowStore;
  clock: LadderClock;
  logDiag(tag: DiagTag, data?: unknown): void;
  toast(input: ToastInput): void;
  texts(): LadderAvisosTexts;
  book(): SellBook;
  cancelBeforeExit(): CancelBeforeExit;
  hasSigningKey(): Promise<boolean>;
  hasL2Creds(): Promise<boolean>;
  /** The vault reads of one sale, started together (absent: the vault is asked). */
  startOrderReads?(): OrderReads;
  sellRequest(ticket: OrderTicket, reads?: OrderReads): Promise<OrderRequest>;
  versionOf(token: string): Promise<string | null>;
  sendSignedOrder(token: string, versao: string | null, request: OrderRequest): Promise<OrderAnswer>;
  centralSell(token: string, price: number, size: number): Promise<OrderAnswer>;
  bookSnapshot(token: string, fresh: boolean): Promise<{ tick_size: string }>;
  cancelOrders(ids: readonly string[]): Promise<CancelVerdict[]>;
  releaseReservation(id: string): void;
  submitBuy(ticket: BuyTicket): Promise<boolean>;
  /** Whether the trader has an unsettled own trade seen in the last minute. */
  ownTradeRecent(): boolean;
  visibleOrders(): readonly OpenOrderRow[];
  fetchOpenOrders(silent: boolean): void;
  requestOrdersRefresh(): void;
  refreshPositions(): void;
  /** Runs `run` after `ms` on the window's clock while the window runs. */
  after(ms: number, run: () => void): void;
  noteExchangeRefusal(text: string): void;
  noteRegionError(text: string): void;
  /** How long a sale's answer is awaited before its outcome counts as unknown. */
  answerTimeoutMs?: number;
}

export interface Sells {
  submitSell(
    token: string,
    price: number,
    size: number,
    label: string,
    estFill?: number,
    attempt?: number,
    tickRetry?: boolean,
    tick?: number,
  ): Promise<SellResult>;
  closeAtPrice(p: number): Promise<void>;
  closeMarket(): Promise<void>;
  /** Cancels every visible order; the number cancelled, or a reason when any stayed alive. */
  cancelAllForClose(): Promise<{ ok: true; count: number } | { ok: false; motivo: string }>;
  exitVwap(qty: number, isOpp: boolean): number;
}

interface SentSale {
  token: string;
  price: number;
  size: number;
  label: string;
  estFill: number;
  attempt: number;
  tickRetry: boolean;
  tick: number;
  reservation: string;
  clickAt: number;
  /** An exit at odds. */
  exit: boolean;
}

const MOTIVO_MAX = 160;
const fixed2 = (x: number) => x.toFixed(2);
const fillStatus = (answer: OrderAnswer) => {
  const s = (answer.status ?? '').toLowerCase();
  return s === 'matched' || s === 'delayed' ? s : null;
};
const isSell = (o: OpenOrderRow) => String(o.side).toUpperCase() === 'SELL';
const tokenOf = (o: OpenOrderRow) => String(o.asset_id ?? o.token_id ?? '');

export function createSells(d: SellsDeps): Sells {
  const { store, clock } = d;
  const state = () => store.getState();
  const now = () => clock.now();
  const log = d.logDiag;
  const timeoutMs = d.answerTimeoutMs ?? ORDER_ANSWER_TIMEOUT_MS;
  const booking: BookingContext = { store, now, logDiag: d.logDiag };
  const destructive = (title: string, description?: string) => d.toast({ title, description, variant: 'destructive' });
  let reservationCounter = 0;

  const sleep = (ms: number) => new Promise<void>((resolve) => clock.set(resolve, ms));

  function heldOf(token: string): number {
    const { position, params } = state();
    if (!position || !token) return 0;
    if (token === params.token) return position.size;
    if (token === params.opp) return position.oppSize;
    return 0;
  }

  function answerReservation(from: string, to: string | undefined) {
    store.setState({ ownOrders: own.answerReservation(state().ownOrders, from, to) });
  }

  // ---- the send, bounded -------------------------------------------------------

  /** Builds the request by the armed path; throws before anything is sent. */
  async function prepare(sale: SentSale): Promise<() => Promise<OrderAnswer>> {
    // The sale's own vault reads also tell which path is armed: one wait for the bridge.
    const reads = d.startOrderReads?.();
    const { key, creds } = await armedFor(reads, d);
    if (!key || !creds) return () => d.centralSell(sale.token, sale.price, sale.size);
    const versao = await d.versionOf(sale.token);
    const ticket = { tokenId: sale.token, price: sale.price, size: sale.size, tick: sale.tick };
    const request = await (reads ? d.sellRequest(ticket, reads) : d.sellRequest(ticket));
    return () => d.sendSignedOrder(sale.token, versao, request);
  }

  // ---- acknowledgement ------------------------------------------------------------

  /** Books the shares a "matched" or "delayed" acknowledgement proves, unless the user channel counted them first. */
  function bookProvenFill(sale: SentSale, answer: OrderAnswer, id: string) {
    const s = state();
    const { token: prim, opp } = s.params;
    const fill = inferFill(answer, sale.price, sale.size, 'SELL');
    const already = own.countedOf(s, id);
    const isPrim = sale.token === prim;
    if (!fill.confirmed || !(fill.shares > SIZE_EPSILON) || already > 0) return;
    if (!sale.token || (sale.token !== prim && sale.token !== opp) || !s.position) return;
    // Shares of a trade that already failed left nothing: the answer proves nothing to book.
    if (own.failedOf(s, id) > 0) return;
    const held = isPrim ? s.position.size : s.position.oppSize;
    if (!(Math.min(fill.shares, held) > 0)) {
      store.setState({ ownOrders: own.count(s.ownOrders, id, fill.shares), revision: s.revision + 1 });
      return;
    }
    const t = now();
    const booked = bookFillOnSide(
      store,
      { which: isPrim ? 'prim' : 'opp', orderId: id, side: 'SELL', qty: fill.shares, price: fill.price, at: t },
      t,
    );
    const after = state();
    store.setState({
      ownOrders: own.patch(own.count(after.ownOrders, id, fill.shares), id, { averageBeforeSale: booked.avgBefore }),
      realizedFilter: markLocalRealizedChange(after.realizedFilter, t),
      revision: after.revision + 1,
    });
  }

  function acknowledged(sale: SentSale, answer: OrderAnswer, timings: SendTimings, late: boolean): SellResult {
    const t = d.texts();
    d.toast({ title: t.saidaEnviada, description: t.saidaDetalhe(sale.label, sale.size, sale.price) });
    const id = orderAnswerId(answer);
    const status = fillStatus(answer);
    const counting = id ? own.countedOf(state(), id) : 0;
    answerReservation(sale.reservation, id);
    if (id) {
      const claimed = own.claim(state().ownOrders, id);
      if (claimed !== state().ownOrders) store.setState({ ownOrders: claimed });
      if (reservationFilled(own.sellReservations(state()), id, counting)) d.releaseReservation(id);
    }
    const fill = status ? inferFill(answer, sale.price, sale.size, 'SELL') : null;
    const appliesNow = !late && !!fill?.confirmed && fill.shares > SIZE_EPSILON && counting <= 0;
    if (status) d.book().conferirBook();
    log('ack.venda', {
      ...timings,
      status: answer.status ?? null,
      id: id ? cutId(id) : null,
      making: answer.makingAmount ?? answer.making_amount ?? null,
      taking: answer.takingAmount ?? answer.taking_amount ?? null,
      trades: answer.tradeIDs?.length ?? 0,
      preco: sale.price,
      size: sale.size,
      estFill: sale.estFill,
      contando: counting,
      precoAck: fill?.confirmed ? fill.price : null,
      aplicaJa: appliesNow,
      jaContadoPeloPush: counting > 0,
      ...(late ? { tardio: true } : {}),
    });
    // A late answer may already be in a positions reading: booking it again would count it twice.
    if (status && id && !late) {
      bookProvenFill(sale, answer, id);
      if (reservationFilled(own.sellReservations(state()), id, own.countedOf(state(), id))) d.releaseReservation(id);
    }
    const atEstimate = sale.estFill > 0 && Math.abs(sale.estFill - sale.price) <= sale.tick / 2 + 1e-9;
    if (!status || atEstimate) addPendingRow(booking, answer, sale.token, sale.price, sale.size, 'SELL');
    d.requestOrdersRefresh();
    d.after(LADDER_TIMERS.positionsAfterFill, () => d.refreshPositions());
    return 'ok';
  }

  // ---- refusals ---------------------------------------------------------------------

  function correctPhantom(sale: SentSale, text: string) {
    const balance = balanceFromRefusal(text);
    if (balance === null) return;
    const s = state();
    const { token: prim, opp } = s.params;
    if (!s.position || (sale.token !== prim && sale.token !== opp)) return;
    const isPrim = sale.token === prim;
    const shown = isPrim ? s.position.size : s.position.oppSize;
    const fantasma = phantomPositionSize(shown, balance);
    if (fantasma === null) return;
    log('posicao.pelo.saldo', { token: cutId(sale.token), exibida: shown, saldo: balance, fantasma });
    const pos: LadderPosition = isPrim
      ? { ...s.position, size: balance, avgPrice: balance > 0 ? s.position.avgPrice : 0 }
      : { ...s.position, oppSize: balance, oppAvg: balance > 0 ? s.position.oppAvg : 0 };
    store.setState({ hold: null });
    state().setPosition(pos);
    d.refreshPositions();
  }

  async function refused(sale: SentSale, text: string, retries: boolean): Promise<SellResult> {
    const t = d.texts();
    store.setState({ ownOrders: own.refuse(state().ownOrders, sale.reservation) });
    log('erro.venda', { token: cutId(sale.token), preco: sale.price, size: sale.size, motivo: cutText(text, MOTIVO_MAX) });

    if (retries && !sale.tickRetry && isTickError(text)) {
      // A sale moves up onto the new grid, never below the odds the trader chose.
      const moved = await priceOnNewTick({
        token: sale.token,
        price: sale.price,
        tick: sale.tick,
        side: 'SELL',
        bookSnapshot: d.bookSnapshot,
        logRefusal: (data) => log('tick.recusado', { lado: 'venda', token: cutId(sale.token), ...data }),
      });
      if (moved) {
        d.book().ressincronizar();
        d.toast({ title: t.tickTrocou });
        return send({ ...sale, price: moved.price, tickRetry: true, tick: moved.tick });
      }
    }

    const kind = sellRefusalKind(text, d.ownTradeRecent());
    if (kind) log('venda.recusa', { tipo: kind, tentativa: sale.attempt });
    let stuck = false;
    if (isSellRetryKind(kind)) {
      if (retries && sale.attempt < SELL_RETRY_DELAYS_MS.length) {
        await sleep(SELL_RETRY_DELAYS_MS[sale.attempt]);
        const held = heldOf(sale.token);
        if (held < SIZE_EPSILON) {
          log('venda.fechadaPeloPendente', { token: cutId(sale.token), tentativa: sale.attempt });
          return 'ok';
        }
        const s = state();
        const free = freeShares(d.visibleOrders(), own.sellReservations(s), sale.token, held, now());
        const manda = cents(Math.min(sale.size, free));
        log('venda.retentativa', { token: cutId(sale.token), tentativa: sale.attempt + 1, tem: held, manda });
        if (manda >= SIZE_EPSILON) return send({ ...sale, size: manda, attempt: sale.attempt + 1 });
      }
      stuck = true;
    }
    if (stuck || kind === 'liquidando') {
      d.noteExchangeRefusal(text);
      const v = t.vendaRecusada;
      if (stuck) destructive(v.presas, v.presasAjuda);
      else destructive(v.liquidando, v.liquidandoAjuda);
      return 'recusada';
    }
    correctPhantom(sale, text);
    d.noteExchangeRefusal(text);
    d.noteRegionError(text);
    const minimum = minimumRefusalText(text, true, t);
    const cross = minimum ? null : crossRefusalText(text, t);
    const title = minimum ? t.vendaAbaixoDoMinimo(MIN_ORDER_SHARES) : cross ? t.cruzariaSuaOrdem : t.erroAoFechar;
    destructive(title, minimum ?? cross ?? text);
    return 'recusada';
  }

  /** The answer did not come in time or said nothing: the sale may be live or filled. */
  function outcomeUnknown(sale: SentSale, sentAt: number): SellResult {
    const t = d.texts();
    d.toast({ title: t.resultadoIncerto, description: t.resultadoIncertoAjuda });
    d.fetchOpenOrders(false);
    d.refreshPositions();
    log('venda.incerta', { token: cutId(sale.token), preco: sale.price, size: sale.size, ms: now() - sentAt });
    // The reservation stays for its lifetime, so nothing else counts these shares as free.
    return 'incerta';
  }

  // ---- one sale ----------------------------------------------------------------------

  async function send(saleIn: Omit<SentSale, 'reservation'> | SentSale): Promise<SellResult> {
    reservationCounter += 1;
    const reservation = `tmp_${reservationCounter}`;
    const sale: SentSale = { ...saleIn, reservation };
    store.setState({
      ownOrders: own.reserve(state().ownOrders, {
        id: reservation,
        token: sale.token,
        size: sale.size,
        at: now(),
        ...(sale.exit ? { exit: true } : {}),
      }),
    });

    return sendOrder({
      clock,
      timeoutMs,
      clickAt: sale.clickAt,
      refusalFallback: SELL_REFUSED_FALLBACK,
      prepare: () => prepare(sale),
      acknowledged: (answer, timings, late) => acknowledged(sale, answer, timings, late),
      refused: (text, retries) => refused(sale, text, retries),
      outcomeUnknown: (sentAt) => outcomeUnknown(sale, sentAt),
    });
  }

  async function submitSell(
    token: string,
    price: number,
    size: number,
    label: string,
    estFill = 0,
    attempt = 0,
    tickRetry = false,
    tickIn?: number,
  ): Promise<SellResult> {
    return sell(token, price, size, label, estFill, attempt, tickRetry, tickIn, false);
  }

  function sell(
    token: string,
    price: number,
    size: number,
    label: string,
    estFill: number,
    attempt: number,
    tickRetry: boolean,
    tickIn: number | undefined,
    exit: boolean,
  ): Promise<SellResult> {
    const bookTick = d.book().tickSize;
    const tick = tickIn !== undefined && tickIn > 0 ? tickIn : bookTick > 0 ? bookTick : 0.01;
    const snapped = round6(Math.round(price / tick) * tick);
    const sent = round6(Math.min(1 - tick, Math.max(tick, snapped)));
    const sizeSent = cents(size);
    if (!(sizeSent > 0) || !token) return Promise.resolve('recusada');
    return send({ token, price: sent, size: sizeSent, label, estFill, attempt, tickRetry, tick, clickAt: now(), exit });
  }

  // ---- cancelling before an exit or a close -------------------------------------------

  function hideWhileCancelling(ids: readonly string[]) {
    store.setState({ ownOrders: own.hideCancelling(own.dropPending(state().ownOrders, ids), ids, now()) });
  }

  /** Cancels the orders and tells how many stayed alive. */
  async function cancelFirst(ids: readonly string[]): Promise<number> {
    hideWhileCancelling(ids);
    const verdicts = await d.cancelOrders(ids);
    return verdicts.filter((v) => !v.ok && !isTerminalCancelRefusal(v)).length;
  }

  function notCancelled() {
    const t = d.texts();
    destructive(t.naoCancelou, t.naoCancelouAjuda);
    d.fetchOpenOrders(false);
  }

  async function cancelAllForClose(): Promise<{ ok: true; count: number } | { ok: false; motivo: string }> {
    const ids = d.visibleOrders().map((o) => String(o.id));
    if (ids.length === 0) return { ok: true, count: 0 };
    const alive = await cancelFirst(ids);
    if (alive > 0) {
      return {
        ok: false,
        motivo: `${alive} de ${ids.length} ordem(ns) não foi(ram) cancelada(s) — o mercado NÃO foi fechado. Elas voltaram pra ladder; cancele e tente de novo.`,
      };
    }
    return { ok: true, count: ids.length };
  }

  // ---- market close --------------------------------------------------------------------

  const vwapOf = (qty: number, isOpp: boolean) => {
    const b = d.book();
    return exitVwap(qty, isOpp, b.bids, b.asks);
  };

  function legsOf(position: LadderPosition, sobraBack: number, sobraLay: number): SellLeg[] {
    const t = d.texts();
    const b = d.book();
    const { token, opp } = state().params;
    const cp = b.currentPrice;
    const legs: SellLeg[] = [];
    if (sobraBack >= SIZE_EPSILON) {
      const base = b.bestBid > 0 ? b.bestBid : (cp ?? 0.5);
      legs.push({
        token,
        qty: sobraBack,
        med: position.avgPrice,
        label: t.venderEste,
        vwap: vwapOf(sobraBack, false),
        limite: base - 0.05,
        fallback: b.bestBid > 0 ? b.bestBid : (cp ?? 0),
      });
    }
    if (sobraLay >= SIZE_EPSILON) {
      const known = b.bestAsk < 1 ? 1 - b.bestAsk : cp !== null ? 1 - cp : null;
      legs.push({
        token: opp,
        qty: sobraLay,
        med: position.oppAvg,
        label: t.venderOposto,
        vwap: vwapOf(sobraLay, true),
        limite: (known ?? 0.5) - 0.05,
        fallback: known ?? 0,
      });
    }
    return legs;
  }

  /** Set while a confirmed market close cancels and sells. */
  let closing = false;

  async function closeMarket(): Promise<void> {
    const t = d.texts();
    if (closing) {
      // A second close would cancel and sell what the running one is already selling.
      log('fechar.emCurso');
      destructive(t.fechamentoEmCurso, t.fechamentoEmCursoAjuda);
      return;
    }
    const s = state();
    const position = s.position;
    if (!position || (position.size < SIZE_EPSILON && position.oppSize < SIZE_EPSILON)) {
      store.setState({ closeArmedAt: null });
      d.toast({ title: t.semPosicao, description: t.nadaAFechar });
      return;
    }
    const { par, sobraBack, sobraLay } = splitPairs(position.size, position.oppSize);
    const legs = legsOf(position, sobraBack, sobraLay);
    if (legs.length === 0) {
      store.setState({ closeArmedAt: null });
      log('fechar.so.pares', { pares: par, back: position.size, lay: position.oppSize });
      d.toast({
        title: t.posicaoCasada,
        description: t.posicaoCasadaAjuda(par, fixed2(par * (position.avgPrice + position.oppAvg))),
      });
      return;
    }
    const sellable = legs.filter((l) => l.vwap > 0 && !!l.token);
    const expected = legs.reduce((sum, l) => sum + ((l.vwap || l.fallback) - l.med) * l.qty, 0);
    const armedAt = s.closeArmedAt;
    const confirming = armedAt !== null && now() - armedAt <= LADDER_TIMERS.closeMarketArm;
    log('fechar.clique', {
      fase: confirming ? 'confirma (manda a ordem)' : 'arma (pede confirmação)',
      pernas: legs.length,
      vendaveis: sellable.length,
      cotas: legs.reduce((sum, l) => sum + l.qty, 0),
      back: position.size,
      lay: position.oppSize,
      pares: par,
      vwaps: legs.map((l) => l.vwap),
    });
    if (sellable.length === 0) {
      store.setState({ closeArmedAt: null });
      const value = legs.reduce((sum, l) => sum + l.qty * l.fallback, 0);
      destructive(
        t.semContraparte,
        `Ninguém está comprando o seu lado neste momento — uma saída a mercado ficaria plantada e não preencheria. Sua posição vale ~$${fixed2(value)} ao book atual. Dá pra deixar uma ordem de saída na odd que você quiser, clicando na coluna P/L.`,
      );
      return;
    }
    if (!confirming) {
      store.setState({ closeArmedAt: now() });
      const orders = d.visibleOrders().length;
      const qty = legs.reduce((sum, l) => sum + l.qty, 0);
      d.toast({
        title: t.confirmarSaida,
        description: t.confirmarSaidaDetalhe(
          orders > 0 ? t.cancelaOrdens(orders) : '',
          qty,
          legs.length,
          sellable.length < legs.length ? t.soUmaPonta : '',
          expected < 0 ? '-' : '+',
          Math.abs(expected),
          par >= SIZE_EPSILON ? t.paresFicam(par) : '',
        ),
      });
      return;
    }
    store.setState({ closeArmedAt: null });
    closing = true;
    try {
      const cancelled = await cancelAllForClose();
      if (!cancelled.ok) {
        log('erro.cancelar', { motivo: cancelled.motivo });
        notCancelled();
        return;
      }
      if (cancelled.count > 0) log('fechar.cancelou', { ordens: cancelled.count });
      for (const leg of sellable) {
        // The limit sits below the best price so the sale crosses the book; the book's vwap is its expected fill.
        await submitSell(leg.token, leg.limite, leg.qty, leg.label, leg.vwap || leg.fallback);
      }
      if (sellable.length < legs.length) destructive(t.pontaAberta, t.pontaAbertaAjuda);
    } finally {
      closing = false;
    }
  }

  // ---- exit at odds ------------------------------------------------------------------------

  function sellsWithRemaining(token: string): number {
    if (!token) return 0;
    return d.visibleOrders().filter((o) => isSell(o) && tokenOf(o) === token && orderRemaining(o) > 0).length;
  }

  /**
   * This window's exit sales of a token that the exchange's list does not
   * show yet: the shares they still sell, and whether one has no answer yet.
   */
  function ownExitSales(
    token: string,
    except: ReadonlySet<string> = new Set(),
  ): { shares: number; ids: Set<string>; unanswered: boolean } {
    const s = state();
    const t = now();
    const listed = new Set(s.serverOrders.map((o) => String(o.id)));
    const ids = new Set<string>();
    let shares = 0;
    let unanswered = false;
    if (!token) return { shares, ids, unanswered };
    for (const r of own.sellReservations(s)) {
      if (!r.exit || r.token !== token || listed.has(r.id) || except.has(r.id) || t - r.at >= SELL_RESERVATION_MS) continue;
      ids.add(r.id);
      shares += Math.max(0, r.size - own.countedOf(s, r.id));
      if (!r.answered) unanswered = true;
    }
    return { shares, ids, unanswered };
  }

  async function closeAtPrice(p: number): Promise<void> {
    const t = d.texts();
    const s0 = state();
    const position = s0.position;
    const has = !!position && (position.size >= SIZE_EPSILON || position.oppSize >= SIZE_EPSILON);
    log('clique.saida', { odd: p > 0 ? round6(1 / p) : null, preco: p, temPosicao: has });
    if (!position || !has) {
      d.toast({ title: t.posicaoNaoPronta, description: t.posicaoNaoProntaAjuda });
      d.refreshPositions();
      return;
    }
    const { token, opp } = s0.params;
    if (ownExitSales(token).unanswered || ownExitSales(opp).unanswered) {
      // A second click while the first exit's sale is unanswered would sell or lock the same shares twice.
      log('saida.emCurso', { preco: p });
      destructive(t.saidaEmCurso, t.saidaEmCursoAjuda);
      return;
    }
    const odd = 1 / p;
    const r = position.size * (p - position.avgPrice) + position.oppSize * (1 - p - position.oppAvg);
    d.toast({ title: t.saidaNaOdd(odd), description: t.saidaNaOddDetalhe(r < 0 ? '-' : '+', Math.abs(r)) });
    const label = `${EXIT_LABEL}${fixed2(odd)}`;

    const modo = d.cancelBeforeExit();
    const visible = d.visibleOrders();
    const toCancel =
      modo === 'todas'
        ? visible.map((o) => String(o.id))
        : modo === 'vendas'
          ? visible.filter((o) => isSell(o) && (tokenOf(o) === token || (!!opp && tokenOf(o) === opp))).map((o) => String(o.id))
          : [];
    const cancelledSome = toCancel.length > 0;
    if (cancelledSome) {
      const vivas = await cancelFirst(toCancel);
      log('saida.cancelou', { modo, pedidas: toCancel.length, vivas });
      if (vivas > 0) {
        notCancelled();
        return;
      }
    }

    const s = state();
    const shownPos = s.position ?? position;
    const t0 = now();
    // Shares this window's own unlisted exit sales already sell are neither free nor stuck: they are on their way out.
    const cancelledIds = new Set(toCancel);
    const exitThis = ownExitSales(token, cancelledIds);
    const exitOpp = ownExitSales(opp, cancelledIds);
    const exitIds = new Set([...exitThis.ids, ...exitOpp.ids]);
    const pos: LadderPosition = {
      ...shownPos,
      size: cents(Math.max(0, shownPos.size - exitThis.shares)),
      oppSize: cents(Math.max(0, shownPos.oppSize - exitOpp.shares)),
    };
    const reservations = own.sellReservations(s).filter((r) => !exitIds.has(r.id));
    const freeOf = (tok: string, held: number) => {
      if (!tok) return 0;
      // The cancelled sells no longer hold shares; sells in flight still do.
      if (cancelledSome) return Math.max(0, held - openSellsAndReservations([], reservations, tok, t0).emVoo);
      const visible = d.visibleOrders().filter((o) => !exitIds.has(String(o.id)));
      return freeShares(visible, reservations, tok, held, t0);
    };
    const freeThis = freeOf(token, pos.size);
    const freeOpp = opp ? freeOf(opp, pos.oppSize) : 0;
    const stuck = pos.size - freeThis + (pos.oppSize - freeOpp);
    const { par, sobraBack, sobraLay } = splitPairs(pos.size, pos.oppSize);
    const sellThis = Math.min(sobraBack, freeThis);
    const sellOpp = Math.min(sobraLay, freeOpp);
    // Without an opposite token there is nothing to buy against stuck shares of this one.
    const buyOpp = opp ? cents(sobraBack - sellThis) : 0;
    const buyThis = cents(sobraLay - sellOpp);
    log('saida.livre', {
      odd,
      back: pos.size,
      backLivre: freeThis,
      lay: pos.oppSize,
      layLivre: freeOpp,
      presas: stuck,
      par,
      vende: [sellThis, sellOpp],
      compraContraria: [buyOpp, buyThis],
    });
    const b = d.book();
    const liqSide = sobraBack >= SIZE_EPSILON ? 'lay' : 'back';
    const pedido = sobraBack >= SIZE_EPSILON ? sobraBack : sobraLay;
    const liq = liquidityAt(b.bids, b.asks, p, liqSide);
    log('saida.liquidez', {
      odd,
      pedido,
      paraCasar: liq.paraCasar,
      niveis: liq.niveis,
      desproporcional: isDisproportionate(pedido, liq.paraCasar, 3),
    });

    if (sellThis >= SIZE_EPSILON) await sell(token, p, sellThis, label, p, 0, false, undefined, true);
    if (sellOpp >= SIZE_EPSILON && opp) await sell(opp, 1 - p, sellOpp, label, 1 - p, 0, false, undefined, true);

    const tick = b.tickSize > 0 ? b.tickSize : 0.01;
    if (opp && buyOpp >= SIZE_EPSILON) {
      await d.submitBuy({
        token: opp,
        price: round6(1 - p),
        size: buyOpp,
        tick,
        lado: 'lay',
        clickAt: now(),
        jaHedgeado: buyOpp,
        entradaPura: 0,
        presas: { cotas: buyOpp, vendas: sellsWithRemaining(token) },
      });
    }
    if (buyThis >= SIZE_EPSILON) {
      await d.submitBuy({
        token,
        price: p,
        size: buyThis,
        tick,
        lado: 'back',
        clickAt: now(),
        jaHedgeado: buyThis,
        entradaPura: 0,
        presas: { cotas: buyThis, vendas: opp ? sellsWithRemaining(opp) : 0 },
      });
    }

    if (sellThis < SIZE_EPSILON && sellOpp < SIZE_EPSILON && buyOpp < SIZE_EPSILON && buyThis < SIZE_EPSILON) {
      if (exitIds.size > 0 && pos.size < SIZE_EPSILON && pos.oppSize < SIZE_EPSILON) {
        log('saida.emCurso', { preco: p });
        destructive(t.saidaEmCurso, t.saidaEmCursoAjuda);
      } else if (sobraBack < SIZE_EPSILON && sobraLay < SIZE_EPSILON && par >= SIZE_EPSILON) {
        log('saida.sem.caminho', { odd, presas: stuck, temOposto: !!opp, par, motivo: 'ja casado' });
        d.toast({ title: t.posicaoCasada, description: t.posicaoCasadaAjuda(par, fixed2(par * (pos.avgPrice + pos.oppAvg))) });
      } else {
        log('saida.sem.caminho', { odd, presas: stuck, temOposto: !!opp, par, motivo: 'tudo preso' });
        d.toast({ title: t.jaTravado, description: t.jaTravadoAjuda(cents(stuck)) });
      }
    }
  }

  return { submitSell, closeAtPrice, closeMarket, cancelAllForClose, exitVwap: vwapOf };
}
