/** The exchange's order minimums: 5 shares and 1 USDC. */
import type { LadderAvisosTexts } from '@app/texts/shape';
import { centsUp } from '@ladder/math/numbers';

export const MIN_ORDER_SHARES = 5;
export const MIN_ORDER_USD = 1;
// Products like 5 × 0.2 land a hair off 1 in binary.
const USD_SLACK = 1e-9;

export interface MinimumCheck {
  ok: boolean;
  barrouPor: 'cotas' | 'usd' | null;
  cotas: number;
  usd: number;
  /** Shares needed at this price: at least 5, and enough for 1 USDC. */
  cotasNecessarias: number;
}

const positive = (x: number) => (Number.isFinite(x) && x > 0 ? x : 0);

export function checkOrderMinimum(shares: number, price: number): MinimumCheck {
  const cotas = positive(shares);
  const p = positive(price);
  const usd = cotas * p;
  const cotasNecessarias = Math.max(MIN_ORDER_SHARES, p > 0 ? centsUp(1 / p) : 0);
  const enoughShares = cotas >= MIN_ORDER_SHARES;
  const enoughUsd = usd >= MIN_ORDER_USD - USD_SLACK;
  return {
    ok: enoughShares && enoughUsd,
    barrouPor: !enoughShares ? 'cotas' : !enoughUsd ? 'usd' : null,
    cotas,
    usd,
    cotasNecessarias,
  };
}

export function minimumText(check: Pick<MinimumCheck, 'barrouPor'>, texts: LadderAvisosTexts): string {
  return check.barrouPor === 'cotas' ? texts.minimoCotas(MIN_ORDER_SHARES) : texts.minimoUsd(MIN_ORDER_USD);
}
