/**
 * Trade timestamps are the exchange's, arrival times are this machine's: a
 * local clock a minute off would count history trades twice or drop new
 * ones. When the exchange's offset is known, local times are moved onto its
 * clock before they are compared.
 */

/** A local time in ms, on the exchange's clock when its offset (whole seconds) is known. */
export function onExchangeClock(localMs: number, offsetSeconds: number | null): number {
  return offsetSeconds == null ? localMs : localMs + offsetSeconds * 1000;
}

/** A live trade that arrived at or before the newest history trade's second is in that history already. */
export function inHistoryAlready(arrivalMs: number, newestTimestamp: number, offsetSeconds: number | null): boolean {
  return onExchangeClock(arrivalMs, offsetSeconds) <= newestTimestamp * 1000;
}
