/** Traded volume and trade history: the store's keeper, the shared history and the opposite token's socket. */
import { clockOffset } from '@account/clock';
import { logDiag } from '@app/diag';
import { createVolumeKeeper } from './keeper';
import { cachedTradeHistory } from './tradeHistory';

export { cachedTradeHistory, createTradeHistory, loadTradeHistory, parseTradeRow, type TradeRow } from './tradeHistory';
export { createVolumeKeeper, historyVolume } from './keeper';
export { oppositeVolumeSocket, type OppositeTrade } from './oppositeSocket';
export { inHistoryAlready, onExchangeClock } from './exchangeTime';
export { VOLUME_CACHE_PREFIX, readVolumeCache } from './cache';

/** The window's keeper, on the shared history and the exchange's clock offset. */
export const windowVolumeKeeper = createVolumeKeeper({
  history: cachedTradeHistory,
  clockOffset,
  log: logDiag,
  now: () => Date.now(),
});
