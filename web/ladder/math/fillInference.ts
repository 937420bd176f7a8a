import { AMOUNT_SCALES, FILL_MIN_SHARES, FILL_PRICE_TOL, FILL_SIZE_SLACK, WITHIN_SLACK } from './constants';
import { toNumber, type Decimal } from './numbers';

/** The amounts of an order acknowledgement, as numbers or decimal texts. */
export interface FillAnswer {
  makingAmount?: Decimal;
  making_amount?: Decimal;
  takingAmount?: Decimal;
  taking_amount?: Decimal;
}

function amount(primary: Decimal | undefined, fallback: Decimal | undefined): number | null {
  const v = toNumber(primary ?? fallback);
  return Number.isFinite(v) && v >= 0 ? v : null;
}

/**
 * Reads what an acknowledgement says was filled at once. The exchange does
 * not say which amount is shares nor in what unit, so every scale and
 * orientation is tried against the order's own limit and size.
 *
 * Small acknowledgements fit both units: making 10400 and taking 20000 is
 * 20,000 shares in whole units or 0.02 in millionths, both at 0.52. When
 * candidates of both scales survive, the answer proves nothing and no
 * result is given, rather than trusting the smaller reading.
 */
export function matchFillAmounts(
  answer: FillAnswer | null | undefined,
  limitPrice: number,
  maxShares: number,
  side: string,
): { shares: number; price: number; confident: boolean } | null {
  if (!answer || !(limitPrice > 0) || !(maxShares > 0)) return null;
  const making = amount(answer.makingAmount, answer.making_amount);
  const taking = amount(answer.takingAmount, answer.taking_amount);
  if (making === null || taking === null || (making === 0 && taking === 0)) return null;
  const buy = side.toUpperCase() === 'BUY';

  const candidates: { shares: number; price: number; scale: number }[] = [];
  for (const scale of AMOUNT_SCALES) {
    for (const [s, m] of [
      [taking, making],
      [making, taking],
    ]) {
      const shares = s * scale;
      const money = m * scale;
      if (!(shares > 0 && money > 0)) continue;
      if (shares < FILL_MIN_SHARES - WITHIN_SLACK || shares > maxShares + FILL_SIZE_SLACK + WITHIN_SLACK) continue;
      const price = money / shares;
      if (!(price > 0 && price < 1)) continue;
      const worse = buy ? price - limitPrice : limitPrice - price;
      if (worse > FILL_PRICE_TOL + WITHIN_SLACK) continue;
      candidates.push({ shares: Math.min(shares, maxShares), price, scale });
    }
  }
  if (new Set(candidates.map((c) => c.scale)).size > 1) return null;
  let best: (typeof candidates)[number] | null = null;
  for (const c of candidates) if (!best || c.shares < best.shares) best = c;
  return best && { shares: best.shares, price: best.price, confident: true };
}

/** The immediate fill of an acknowledgement; nothing confirmed when the amounts prove nothing. */
export function inferFill(
  answer: FillAnswer | null | undefined,
  limitPrice: number,
  maxShares: number,
  side: string,
): { shares: number; price: number; confirmed: boolean } {
  const m = matchFillAmounts(answer, limitPrice, maxShares, side);
  return m ? { shares: m.shares, price: m.price, confirmed: true } : { shares: 0, price: limitPrice, confirmed: false };
}
