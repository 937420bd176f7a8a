/**
 * Prepared requests of the order API: a signed order wrapped with the
 * level-2 headers over the exact body text, a cancellation, and the signed
 * order in the form the vendor's server takes. Sending is the caller's.
 */
import { l2Headers } from './authHeaders';
import { serverNow } from './clock';
import { signingClients, signingClientsOf, type SigningClients } from './signingModules';
import { signingContextFor } from './signingContext';
import { signingTexts } from './texts';
import { accountOfCreds } from './account';
import { getSigningKey, readL2Creds, type L2Creds } from './vault';
import type { CentralSignedOrder, OrderRequest, OrderSide, OrderTicket, SignedOrder } from './signingTypes';

async function signedOrder(
  ticket: OrderTicket,
  side: OrderSide,
  clients: Promise<SigningClients> = signingClients(),
  creds?: L2Creds,
): Promise<{ order: SignedOrder; address: string }> {
  const { clob, walletClient } = await clients;
  // The account comes from the credentials this order already read: no second vault read.
  const context = await signingContextFor(ticket.tokenId, creds ? () => accountOfCreds(creds) : undefined);
  const order = await clob.orders.buildSignedOrder(clob, walletClient, context, ticket, side);
  return { order, address: walletClient.address };
}

/** The order body as the exchange takes it; the salt travels as a JSON number. */
export function orderBody(order: SignedOrder, owner: string): string {
  return JSON.stringify({
    deferExec: false,
    postOnly: false,
    order: {
      salt: Number(order.salt),
      maker: order.maker,
      signer: order.signer,
      tokenId: order.tokenId,
      makerAmount: order.makerAmount,
      takerAmount: order.takerAmount,
      side: order.side,
      signatureType: order.signatureType,
      timestamp: order.timestamp,
      expiration: order.expiration,
      metadata: order.metadata,
      builder: order.builder,
      signature: order.signature,
    },
    owner,
    orderType: 'GTC',
  });
}

/**
 * The vault reads one order needs, started together so the order waits for
 * the bridge once. They also answer which of the key and the credentials are
 * armed, from the same moment's reads, so the order asks nothing more. They
 * belong to that order alone: nothing is kept after it.
 */
export interface OrderReads {
  armed: Promise<{ key: boolean; creds: boolean }>;
  creds: Promise<L2Creds | null>;
  clients: Promise<SigningClients>;
}

export function startOrderReads(): OrderReads {
  const key = getSigningKey();
  const l2 = readL2Creds();
  const armed = Promise.all([key, l2]).then(([k, c]) => ({ key: k !== null, creds: c.armed }));
  const clients = key.then(signingClientsOf);
  const creds = l2.then((c) => c.creds);
  // Whichever the order does not need may fail unseen; a click that sends nothing needs none.
  armed.catch(() => {});
  clients.catch(() => {});
  creds.catch(() => {});
  return { armed, creds, clients };
}

async function orderRequest(ticket: OrderTicket, side: OrderSide, reads = startOrderReads()): Promise<OrderRequest> {
  const creds = await reads.creds;
  if (!creds) throw new Error(signingTexts().deriveEmAjustes);
  const { order, address } = await signedOrder(ticket, side, reads.clients, creds);
  const body = orderBody(order, creds.key);
  const headers = await l2Headers(
    { address: address as `0x${string}` },
    creds,
    { method: 'POST', requestPath: '/order', body },
    serverNow(),
  );
  return { method: 'POST', path: '/order', headers: { ...headers }, body };
}

/** `reads`, when given, were started for this order a moment before (`startOrderReads`). */
export const buyRequest = (ticket: OrderTicket, reads?: OrderReads) => orderRequest(ticket, 'BUY', reads);
export const sellRequest = (ticket: OrderTicket, reads?: OrderReads) => orderRequest(ticket, 'SELL', reads);

export async function cancelRequest(orderId: string, reads = startOrderReads()): Promise<OrderRequest> {
  const creds = await reads.creds;
  if (!creds) throw new Error(signingTexts().derivePrimeiro);
  const { walletClient } = await reads.clients;
  const body = JSON.stringify({ orderID: orderId });
  const headers = await l2Headers(walletClient, creds, { method: 'DELETE', requestPath: '/order', body }, serverNow());
  return { method: 'DELETE', path: '/order', headers: { ...headers }, body };
}

/** A signed buy for the vendor's server; it needs the trading account unless the window holds the token's context. */
export async function signedOrderForCentral(ticket: OrderTicket, reads?: OrderReads): Promise<CentralSignedOrder> {
  const { order } = await signedOrder(ticket, 'BUY', reads?.clients);
  return {
    salt: order.salt,
    maker: order.maker,
    signer: order.signer,
    token_id: order.tokenId,
    maker_amount: order.makerAmount,
    taker_amount: order.takerAmount,
    side: order.side,
    signature_type: order.signatureType,
    timestamp: order.timestamp,
    metadata: order.metadata,
    builder: order.builder,
    expiration: order.expiration,
    signature: order.signature,
    order_type: 'GTC',
    post_only: false,
  };
}
