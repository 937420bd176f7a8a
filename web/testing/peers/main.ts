/**
 * A page of test builds only: the interface's own network modules, reachable
 * from a window test of the real program, which calls them against the
 * loopback peers.
 */
import { DATA_ROUTE_KEY } from '@app/dataRoute';
import { clockOffset, syncClock } from '@account/clock';
import { bookSnapshot } from '@market/bookSnapshot';
import { marketSocketUrl, openSocket, readMarketFrame, subscriptionFrame } from '@market/marketSocket';

Object.assign(window, {
  __velatrixPeersPage: {
    DATA_ROUTE_KEY,
    syncClock,
    clockOffset,
    bookSnapshot,
    marketSocketUrl,
    openSocket,
    readMarketFrame,
    subscriptionFrame,
  },
});
