/** The market's tick: reading it fresh, noticing a change, and moving a price onto the new grid. */
import { matchTickSize, ROUNDING } from '@account/orderAmounts';

const TICK_SLACK = 1e-9;

const inUnit = (x: number) => Number.isFinite(x) && x > 0 && x < 1;

/** The tick of a fresh snapshot of the token's book; none when it is outside (0, 1) or the read fails. */
export async function freshTickSize(
  token: string,
  snapshot: (token: string, fresh: boolean) => Promise<{ tick_size: string }>,
): Promise<number | null> {
  try {
    const tick = Number((await snapshot(token, true)).tick_size);
    return inUnit(tick) ? tick : null;
  } catch {
    return null;
  }
}

export function tickChanged(oldTick: number, newTick: number | null): boolean {
  return newTick !== null && inUnit(newTick) && Math.abs(newTick - oldTick) > TICK_SLACK;
}

/**
 * The price on the tick's grid, never on the worse side: a buy moves down
 * and a sell up, so a re-sent order never crosses further than asked. None
 * for a tick the exchange does not use or a result outside (0, 1).
 */
export function resnapToTick(price: number, tick: number, side: 'BUY' | 'SELL'): number | null {
  if (!inUnit(price) || !inUnit(tick)) return null;
  let digits: number;
  try {
    digits = ROUNDING[matchTickSize(tick)].price;
  } catch {
    return null;
  }
  const steps = side === 'BUY' ? Math.floor(price / tick + TICK_SLACK) : Math.ceil(price / tick - TICK_SLACK);
  const snapped = Number((steps * tick).toFixed(digits));
  return inUnit(snapped) ? snapped : null;
}
