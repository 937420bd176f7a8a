/** Complete pairs (one share of each outcome) and what each side holds beyond them. */
import { cents } from '@ladder/math/numbers';

export interface PairSplit {
  /** Complete pairs: the smaller holding. */
  par: number;
  /** This token's shares beyond the pairs, floored to cents. */
  sobraBack: number;
  /** The opposite token's shares beyond the pairs, floored to cents. */
  sobraLay: number;
}

export function splitPairs(back: number, lay: number): PairSplit {
  const b = Math.max(0, Number.isFinite(back) ? back : 0);
  const l = Math.max(0, Number.isFinite(lay) ? lay : 0);
  const par = Math.min(b, l);
  return { par, sobraBack: cents(Math.max(0, b - par)), sobraLay: cents(Math.max(0, l - par)) };
}
