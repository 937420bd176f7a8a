export {
  ORDERS_LEASE_MS,
  criarCanalDeOrdens,
  criarLeitorDeOrdens,
  leitorDeOrdens,
  newWindowId,
  type OpenOrdersMessage,
  type OrdersRead,
  type OrdersReader,
  type OrdersTransport,
} from './coordinator';
export { broadcastLadderSignal, listenLadderSignal, useLadderSignal, type LadderSignal } from './signal';
