/**
 * The realized figure the ladder shows, after the fees the trader paid, and
 * what a fill in the list is worth. Pure: the window's state goes in, the
 * figures come out.
 */
import { PNL_EPSILON } from '@ladder/math/constants';
import { feeFor, feeOfFillsSeen, reconcileFees, type FeeReconciliation } from '@ladder/math/fees';
import type { FeeDescriptor, Fill, FillSeenEntry } from '@ladder/math/records';
import type { RealizedReadingFilter } from '@ladder/math/realizedFilter';

export type FeeCoverage = 'undecided' | boolean;

export interface PnlInputs {
  showFees: boolean;
  realized: number;
  /** The server said its figure is approximate. */
  approx: boolean;
  pnlKnown: boolean;
  fills: readonly Fill[];
  fillsSeen: ReadonlyMap<string, FillSeenEntry>;
  serverTakerFills: readonly Fill[] | null;
  feeCoverage: FeeCoverage;
  feeDescriptor: FeeDescriptor | null;
}

/** What the figures take from the window's state: everything but the layout's fee switch. */
export type PnlState = Omit<PnlInputs, 'showFees'>;

/** The window state's fields the figures read, and only those (a shallow-compared selection). */
export function pnlStateOf(s: PnlState): PnlState {
  return {
    realized: s.realized,
    approx: s.approx,
    pnlKnown: s.pnlKnown,
    fills: s.fills,
    fillsSeen: s.fillsSeen,
    serverTakerFills: s.serverTakerFills,
    feeCoverage: s.feeCoverage,
    feeDescriptor: s.feeDescriptor,
  };
}

export interface PnlFigures {
  realizedPnl: number;
  pnlApprox: boolean;
  pnlConhecido: boolean;
  /** USDC of fees taken off the realized figure. */
  fees: number;
  /** Fills whose fee side is unknown. */
  semLado: number;
  /** The reconciliation's counts when the server's fills carry taker flags. */
  counts: FeeReconciliation | null;
}

/**
 * Whether the fills seen live cover every fee of the market, decided once:
 * yes when some were seen before; else, once the first realized reading has
 * been taken, yes only when that figure is zero (no earlier trading).
 */
export function decideFeeCoverage(
  current: FeeCoverage,
  fillsSeen: ReadonlyMap<string, FillSeenEntry>,
  filter: RealizedReadingFilter,
  realized: number,
): FeeCoverage {
  if (current !== 'undecided') return current;
  if (fillsSeen.size > 0) return true;
  if (!filter.seeded) return 'undecided';
  return Math.abs(realized) < PNL_EPSILON;
}

export function pnlFigures(s: PnlInputs, now: number): PnlFigures {
  const base = { pnlConhecido: s.pnlKnown };
  if (!s.showFees) {
    return { ...base, realizedPnl: s.realized, pnlApprox: s.approx, fees: 0, semLado: 0, counts: null };
  }
  let fees: number;
  let semLado: number;
  let counts: FeeReconciliation | null = null;
  if (s.serverTakerFills) {
    counts = reconcileFees(s.serverTakerFills, s.fillsSeen, s.feeDescriptor, now);
    fees = counts.total;
    semLado = counts.semLado;
  } else if (s.feeCoverage === true) {
    fees = feeOfFillsSeen(s.fillsSeen, s.feeDescriptor);
    semLado = 0;
  } else {
    fees = 0;
    semLado = 1;
  }
  return { ...base, realizedPnl: s.realized - fees, pnlApprox: s.approx || semLado > 0, fees, semLado, counts };
}

/** What a fill moved in USDC; with fees shown, a sale brings in less and a purchase costs more. */
export function fillValue(f: Fill, showFees: boolean, fd: FeeDescriptor | null): number {
  const gross = f.size * f.price;
  if (!showFees) return gross;
  const fee = feeFor(f.size, f.price, fd, true);
  return f.side === 'SELL' ? gross - fee : gross + fee;
}
