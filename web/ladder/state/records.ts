/** The records one ladder window keeps about the trader's orders, fills and position. */
import type { OpenOrderRow } from '@ladder/math/records';

/** The market pair and view a ladder window is opened on, from its address. */
export interface LadderParams {
  token: string;
  title: string;
  popup: boolean;
  opp: string;
  oppLabel: string;
  cond: string;
  ev: string;
}

/** An acknowledged order that the server list does not show yet. */
export interface PendingOrderRow {
  id: string;
  asset_id: string;
  price: number;
  original_size: number;
  size_matched: number;
  side: 'BUY' | 'SELL';
  _pendingAt: number;
}

/** An order being cancelled or just finished, hidden meanwhile. */
export interface CancellingEntry {
  id: string;
  at: number;
}

/** Orders the user channel confirmed LIVE or MATCHED, by id. */
export interface PushConfirmedRegistry {
  porId: Map<string, { ordem: OpenOrderRow; confirmadaEm: number }>;
}

export interface GhostClick {
  id: number;
  linha: number;
  lado: 'back' | 'lay';
  cotas: number | null;
  em: number;
}

export interface SellReservation {
  /** "tmp_" and a counter until the order id is known. */
  id: string;
  token: string;
  size: number;
  at: number;
  /** The sale of an exit at odds, which a later exit must not take for stuck shares. */
  exit?: boolean;
  /** Its answer came (acknowledged), so the id is the exchange's. */
  answered?: boolean;
}

export interface InFlightBuy {
  token: string;
  size: number;
  at: number;
}

export interface OptimisticFill {
  isPrim: boolean;
  price: number;
  appliedAt: number;
}

export interface PriceCorrection {
  qty: number;
  price: number;
}

/** When each resting order was first seen, and whether its alert already sounded. */
export interface StaleOrderTracker {
  desde: Map<string, number>;
  avisou: boolean;
}

export type UserChannelStatus = 'offline' | 'connecting' | 'live';

export type { OpenOrderRow };
