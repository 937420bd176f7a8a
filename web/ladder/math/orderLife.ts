/**
 * The life of one of the trader's orders as the window follows it: sent and
 * unanswered, resting at the exchange, being cancelled, filled, or over. One
 * pure step from a status and what was learned to the next status; whatever
 * tells it (the answer, the user channel, a cancel verdict, a reading) says
 * it in the same words, so the order ends in one status whatever came first.
 */

export type OrderLifeStatus = 'inFlight' | 'resting' | 'cancelling' | 'filled' | 'dead';

export type OrderLifeEvent =
  /** The order left this window. */
  | { kind: 'sent' }
  /** Its answer accepted it. */
  | { kind: 'acknowledged' }
  /** Its answer refused it. */
  | { kind: 'refused' }
  /** Its answer never came or said nothing: it may rest or have filled. */
  | { kind: 'outcomeUnknown' }
  /** The exchange placed it (a placement event). */
  | { kind: 'placed' }
  /** Shares of it matched; `full` when none are left. */
  | { kind: 'matched'; full: boolean }
  /** The exchange cancelled it. */
  | { kind: 'cancelled' }
  /** This window asked for its cancellation. */
  | { kind: 'cancelRequested' }
  /** The cancellation's verdict: done, or the order stays. */
  | { kind: 'cancelVerdict'; cancelled: boolean }
  /** An open-orders reading lists it. */
  | { kind: 'listed' }
  /** It is over, for whatever reason (expired, cancelled elsewhere, read back as dead). */
  | { kind: 'over' };

const TERMINAL: ReadonlySet<OrderLifeStatus> = new Set(['filled', 'dead']);

export function isOver(status: OrderLifeStatus | null | undefined): boolean {
  return !!status && TERMINAL.has(status);
}

/** The status after `event`; null stays null for what says nothing of an unknown order. */
export function nextOrderStatus(status: OrderLifeStatus | null, event: OrderLifeEvent): OrderLifeStatus | null {
  // Nothing brings back an order that is over: late news of it is news of the past.
  if (status && TERMINAL.has(status)) return status;
  const unplaced = status === null || status === 'inFlight';
  switch (event.kind) {
    case 'sent':
      return status ?? 'inFlight';
    case 'acknowledged':
    case 'placed':
    case 'listed':
      return unplaced ? 'resting' : status;
    case 'refused':
      return unplaced ? 'dead' : status;
    case 'outcomeUnknown':
      return status;
    case 'matched':
      return event.full ? 'filled' : unplaced ? 'resting' : status;
    case 'cancelled':
    case 'over':
      return 'dead';
    case 'cancelRequested':
      return 'cancelling';
    case 'cancelVerdict':
      return event.cancelled ? 'dead' : status === 'cancelling' ? 'resting' : status;
  }
}
