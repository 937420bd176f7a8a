/**
 * Orders this window sent whose answer has not come: a buy in flight, a sale
 * whose reservation is not answered. A list may show one before its answer
 * names its id; it is then this window's own order, not one placed elsewhere.
 */
import { SIZE_EPSILON } from '@ladder/math/constants';
import { toNumber } from '@ladder/math/numbers';
import type { OpenOrderRow } from '@ladder/math/records';
import * as own from './ownOrders';

type Row = Pick<OpenOrderRow, 'asset_id' | 'token_id' | 'side' | 'original_size' | 'size'>;

/** Whether a listed order may be one this window sent and has no answer for yet. */
export function sentAwaitingAnswer(s: own.HasOwnOrders, row: Row): boolean {
  const token = row.asset_id ?? row.token_id ?? '';
  const side = String(row.side ?? '').toUpperCase();
  const size = toNumber(row.original_size ?? row.size ?? NaN);
  if (!token || !Number.isFinite(size)) return false;
  const same = (t: string, n: number) => t === token && Math.abs(n - size) <= SIZE_EPSILON;
  if (side === 'BUY') {
    for (const [id, buy] of own.inFlightBuys(s)) {
      const o = own.ownOrder(s, id);
      if (o && !o.mine && o.counted === undefined && same(buy.token, buy.size)) return true;
    }
  }
  if (side === 'SELL') return own.sellReservations(s).some((r) => !r.answered && same(r.token, r.size));
  return false;
}

/**
 * Whether an order this window sent within `withinMs` has no answer yet: its
 * fill may be booked from the answer any moment, so a reading must not show
 * it first.
 */
export function answerAwaited(s: own.HasOwnOrders, now: number, withinMs: number): boolean {
  for (const [id, buy] of own.inFlightBuys(s)) {
    const o = own.ownOrder(s, id);
    if (o && !o.mine && o.counted === undefined && now - buy.at < withinMs) return true;
  }
  return own.sellReservations(s).some((r) => !r.answered && now - r.at < withinMs);
}
