/**
 * The order calls a ladder window reaches: what its dependencies hand in and
 * what its order entry sends through. Declared here, where the orders go, so
 * neither side needs the other's module.
 */
import type { OrderReads } from '@account/orderRequests';
import type { CentralSignedOrder, OrderRequest, OrderTicket } from '@account/signingTypes';
import type { OrderAnswer } from '@ladder/rest/records';

/** The netting sale of a click: shares of the other side sold before buying. */
export interface NettingSale {
  token: string;
  price: number;
  size: number;
  label: string;
  estimatedFill: number;
}

/** The order calls a window reaches; tests hand in their own. */
export interface OrderPorts {
  /** Starts the vault reads of one order while the armed path is still being asked for. */
  startOrderReads?(): OrderReads;
  buyRequest(ticket: OrderTicket, reads?: OrderReads): Promise<OrderRequest>;
  signedOrderForCentral(ticket: OrderTicket, reads?: OrderReads): Promise<CentralSignedOrder>;
  versionOf(token: string): Promise<string | null>;
  sendSignedOrder(token: string, versao: string | null, request: OrderRequest | CentralSignedOrder): Promise<OrderAnswer>;
  centralBuy(token: string, price: number, size: number): Promise<OrderAnswer>;
  bookSnapshot(token: string, fresh: boolean): Promise<{ tick_size: string }>;
  /** "incerta": the sale's answer never came, so it may be live or filled. */
  submitSell(sale: NettingSale): Promise<'ok' | 'recusada' | 'incerta'>;
  noteExchangeRefusal(text: string): void;
  noteRegionError(text: string): void;
}
