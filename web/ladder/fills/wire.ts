/** Puts the window's user channel and fill booking behind its trading seam. */
import { centralPaths } from '@app/apiPaths';
import { fetchApi } from '@app/central';
import { probeFeeFields } from '@app/diag';
import { CLOB_USER_WS_URL } from '@app/endpoints';
import { currentWsBase } from '@app/serverChoice';
import { playCloseSound, playFillSound } from '@app/sounds';
import { getL2Creds, hasL2Creds, hasSigningKey } from '@account/vault';
import { bookEventCounters, useBookStore } from '@market/bookStore';
import type { Cancellation } from '@ladder/cancel/cancellation';
import type { PositionsEngine } from '@ladder/positions/engine';
import type { LadderController } from '@ladder/window/controller';
import { createFillBooking } from './booking';
import { algum, newOwnTradeRegistry } from './ledger';
import { createReceiver, type Receiver } from './receiver';
import { startUserChannel } from './userChannel';

export interface FillsWiring {
  /** Whether the trader has an own trade seen in the last minute that is not yet settled. */
  ownTradeRecent(): boolean;
}

type PositionsSide = Pick<PositionsEngine, 'firstOrdersList' | 'firstPositionsAt' | 'markLocalRealized' | 'connected'>;

export function wireFills(c: LadderController, cancel: Cancellation, positions: PositionsSide): FillsWiring {
  const { store, deps, clock } = c;
  const trading = deps.trading;
  let ownTrades = newOwnTradeRegistry();
  let receiver: Receiver | null = null;

  trading.startUserChannel = () => {
    const booking = createFillBooking({
      store,
      clock,
      logDiag: deps.logDiag,
      releaseReservation: (id) => cancel.releaseReservation(id),
      placementSeen: (id) => cancel.placementSeen(id),
      markLocalRealized: () => positions.markLocalRealized(),
      soundOn: () => deps.readLayout().sound,
      playFillSound,
      playCloseSound,
      refreshPositions: () => trading.refreshPositions(),
      bookLive: () => useBookStore.getState().bookStatus === 'live',
      bookHasSize: (side, price) => {
        const b = useBookStore.getState();
        return ((side === 'BUY' ? b.bids : b.asks).get(price) ?? 0) > 0;
      },
      bookEventCounters,
      ressincronizar: () => useBookStore.getState().ressincronizar(),
      firstPositionsAt: () => positions.firstPositionsAt(),
    });
    const r = createReceiver({
      store,
      clock,
      booking,
      logDiag: deps.logDiag,
      probeFeeFields,
      requestOrdersRefresh: () => trading.requestOrdersRefresh(),
      refreshPositions: () => trading.refreshPositions(),
      ownTrades: { get: () => ownTrades, set: (next) => (ownTrades = next) },
    });
    receiver = r;
    // Events of unknown orders wait for the pair's first open-orders list; a new token or market waits anew.
    const awaitFirstList = () => {
      const list = positions.firstOrdersList();
      void list.then(() => {
        if (receiver === r && positions.firstOrdersList() === list) r.listSettled();
      });
    };
    awaitFirstList();
    let { token, cond } = store.getState().params;
    const unsubscribe = store.subscribe((s) => {
      if (s.params.token === token && s.params.cond === cond) return;
      token = s.params.token;
      cond = s.params.cond;
      r.resetForMarket();
      awaitFirstList();
    });
    const stop = startUserChannel({
      clock,
      random: Math.random,
      armed: async () => (await Promise.all([hasSigningKey(), hasL2Creds()])).every(Boolean),
      creds: getL2Creds,
      exchangeUrl: CLOB_USER_WS_URL,
      ticket: () => fetchApi(centralPaths.wsTicket(), { method: 'POST' }),
      vendorUrl: (ticket) => currentWsBase() + centralPaths.wsUser(ticket),
      openSocket: (url) => new WebSocket(url),
      setStatus: (userWsStatus) => store.setState({ userWsStatus }),
      onLive: () => {
        positions.connected();
        trading.refreshPositions();
        trading.fetchOpenOrders(true, 2_000);
      },
      onEvents: (events) => r.onEvents(events),
    });
    return () => {
      unsubscribe();
      stop();
      r.stop();
      booking.stop();
      if (receiver === r) receiver = null;
    };
  };

  return { ownTradeRecent: () => algum(ownTrades, clock.now()) };
}
