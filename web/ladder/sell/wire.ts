/** Puts the window's sales behind its trading seams: the netting sale, the P/L-cell exit and the market close. */
import { sellRequest } from '@account/orderRequests';
import { useBookStore } from '@market/bookStore';
import type { Cancellation } from '@ladder/cancel/cancellation';
import type { FillsWiring } from '@ladder/fills/wire';
import { centralSell } from '@ladder/rest';
import type { LadderController } from '@ladder/window/controller';
import { currentPrice } from '@ladder/state/derived';
import { createSells, type Sells, type SellsDeps } from './sells';

type SellPorts = Pick<SellsDeps, 'sellRequest' | 'centralSell'>;

export function wireSells(
  c: LadderController,
  cancel: Cancellation,
  fills: Pick<FillsWiring, 'ownTradeRecent'>,
  ports: SellPorts = { sellRequest, centralSell },
): Sells {
  const { store, deps, clock, selectors } = c;
  const trading = deps.trading;
  const sells = createSells({
    store,
    clock,
    logDiag: deps.logDiag,
    toast: deps.toast,
    texts: deps.texts,
    book: () => {
      const b = useBookStore.getState();
      return {
        tickSize: b.tickSize,
        bids: b.bids,
        asks: b.asks,
        bestBid: b.bestBid,
        bestAsk: b.bestAsk,
        currentPrice: currentPrice(b),
        conferirBook: () => b.conferirBook(),
        ressincronizar: () => b.ressincronizar(),
      };
    },
    cancelBeforeExit: () => deps.readLayout().cancelarAntesDeSair,
    hasSigningKey: deps.hasSigningKey,
    hasL2Creds: deps.hasL2Creds,
    startOrderReads: deps.orders.startOrderReads,
    sellRequest: ports.sellRequest,
    versionOf: deps.orders.versionOf,
    sendSignedOrder: deps.orders.sendSignedOrder,
    centralSell: ports.centralSell,
    bookSnapshot: deps.orders.bookSnapshot,
    cancelOrders: (ids) => cancel.cancelOrders(ids),
    releaseReservation: (id) => cancel.releaseReservation(id),
    submitBuy: (ticket) => c.entry.submitBuy(ticket),
    ownTradeRecent: () => fills.ownTradeRecent(),
    visibleOrders: () => selectors.visibleOrders(store.getState()),
    fetchOpenOrders: (silent) => trading.fetchOpenOrders(silent),
    requestOrdersRefresh: () => trading.requestOrdersRefresh(),
    refreshPositions: () => trading.refreshPositions(),
    after: (ms, run) => void clock.set(run, ms),
    noteExchangeRefusal: (text) => deps.orders.noteExchangeRefusal(text),
    noteRegionError: (text) => deps.orders.noteRegionError(text),
  });
  const quietly = (what: string, p: Promise<unknown>) => void p.catch((e) => console.warn(what, e));
  trading.closeAtPrice = (p) => quietly('closeAtPrice', sells.closeAtPrice(p));
  trading.closeMarket = () => quietly('closeMarket', sells.closeMarket());
  deps.orders.submitSell = (sale) => sells.submitSell(sale.token, sale.price, sale.size, sale.label, sale.estimatedFill);
  return sells;
}
