/** What a market and the account fix for signing, and what the ladder asks to sign. */
import type { SignatureType } from './accountTypes';

export interface SigningContext {
  funder_address: string;
  signature_type: SignatureType;
  neg_risk: boolean;
  tick_size: string;
  versao: string | null;
}

export interface OrderTicket {
  tokenId: string;
  price: number;
  size: number;
  tick: number;
}

export type OrderSide = 'BUY' | 'SELL';

export interface SignedOrder {
  salt: string;
  maker: string;
  signer: string;
  tokenId: string;
  makerAmount: string;
  takerAmount: string;
  side: OrderSide;
  signatureType: SignatureType;
  timestamp: string;
  expiration: string;
  metadata: string;
  builder: string;
  signature: string;
}

export interface OrderRequest {
  method: 'POST' | 'DELETE';
  path: string;
  headers: Record<string, string>;
  body: string;
}

export interface CentralSignedOrder {
  salt: string;
  maker: string;
  signer: string;
  token_id: string;
  maker_amount: string;
  taker_amount: string;
  side: OrderSide;
  signature_type: number;
  timestamp: string;
  metadata: string;
  builder: string;
  expiration: string;
  signature: string;
  order_type: 'GTC';
  post_only: false;
}
