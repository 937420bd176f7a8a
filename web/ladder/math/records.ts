import type { Decimal } from './numbers';

/**
 * The position in one market as the ladder shows it. `oppAvg` is a price of
 * the opposite token. A missing position means nothing is held.
 */
export interface LadderPosition {
  size: number;
  avgPrice: number;
  oppSize: number;
  oppAvg: number;
}

/** One matched trade in the ladder's fill list. */
export interface Fill {
  /** Unix seconds. */
  time: number;
  asset: string;
  side: 'BUY' | 'SELL';
  size: number;
  price: number;
  hash?: string;
  /** True for a taker fill, false for a maker fill, absent when unknown. */
  taker?: boolean;
}

/** An open order placed on the ladder. */
export interface LadderOrderRow {
  id: string;
  isOpp: boolean;
  isLay: boolean;
  /** The order's own price, on its own token. */
  price: number;
  ladderPrice: number;
  odd: number;
  remaining: number;
  value: number;
}

/**
 * One open order as the exchange's order list (and the vendor's) gives it;
 * its amounts arrive as decimal texts.
 */
export interface OpenOrderRow {
  id: string;
  asset_id?: string;
  token_id?: string;
  side?: string;
  price?: Decimal;
  original_size?: Decimal;
  size?: Decimal;
  size_matched?: Decimal;
  status?: string;
}

/** A market's fee schedule. */
export interface FeeDescriptor {
  /** Rate, > 0. */
  r: number;
  /** Exponent, > 0. */
  e: number;
  /** True when only takers pay. */
  to: boolean;
}

/** A locally applied position kept until the server's reading catches up. */
export interface PositionHold {
  pos: LadderPosition;
  before: LadderPosition;
  /** Epoch ms. */
  until: number;
  kind: string;
  orderId: string;
  /** When each side's hold ends, where fills on the two tokens were booked at different times; else `until`. */
  ends?: { size?: number; oppSize?: number };
}

/** A fill the ladder saw live on the user channel. */
export interface FillSeenEntry {
  /** Shares. */
  q: number;
  /** Price. */
  p: number;
  /** True when the trader was the taker. */
  t: boolean;
  /** Token id; absent in records written before sides were kept. */
  a?: string;
  /** Side; absent in records written before sides were kept. */
  s?: 'BUY' | 'SELL';
  /** Epoch ms when first seen. */
  em: number;
  /** Transaction hash, when known. */
  h?: string;
}

/** A row of the data API's activity or trade list, as far as the ladder reads it. */
export interface DataApiTrade {
  /** Activity only: "TRADE", "SPLIT", "MERGE", "REDEEM", "CONVERSION". */
  type?: string;
  /** Unix seconds. */
  timestamp?: Decimal;
  time?: Decimal;
  asset?: string;
  token_id?: string;
  side?: string;
  size?: Decimal;
  price?: Decimal;
  transaction_hash?: string;
  hash?: string;
  taker?: boolean;
}
