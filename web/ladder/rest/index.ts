/** The ladder's and the markets page's access to the exchange's REST services and the vendor's order calls. */
export { relayRequest, dataApiGet, orderById, openOrdersRead, collateralBalance } from './exchange';
export { marketFee, cachedMarketFee } from './fees';
export { marketPnl, positionsOf, type MarketPnl } from './pnl';
export { bindNickname, nicknameOf } from './nickname';
export { sharedOpenOrders, type SharedOpenOrders } from './sharedOpenOrders';
export { centralBuy, centralBuySigned, centralSell, centralCancel, centralOpenOrders, centralPositions } from './centralOrders';
export { sendSignedOrder } from './sendSignedOrder';
export { parseCancelResponse, type CancelVerdict } from './cancelVerdict';
export {
  bindMessage,
  orderAnswerId,
  orderRefusalText,
  parseCancelAnswer,
  parseOrderAnswer,
  parseOrderById,
  readFills,
  type BindMessage,
  type CancelAnswer,
  type CentralPosition,
  type DataApiPosition,
  type OrderAnswer,
  type OrderById,
} from './records';
