import type { ValueMode } from '@app/texts/ladderIds';
import { PNL_EPSILON } from './constants';
import type { LadderPosition } from './records';

export type { ValueMode };
export type LadderSide = 'back' | 'lay';

export interface Projection {
  odd: number;
  shares: number;
  win: number;
  risk: number;
}

export interface Outcome {
  ifThisWins: number;
  ifThisLoses: number;
}

/** What an order of this value at ladder price p would win and risk. */
export function projectOrder(side: LadderSide, p: number, amount: number, moneyMode: boolean, valueMode: ValueMode): Projection {
  const lay = side === 'lay';
  const shares = !moneyMode ? amount : lay && valueMode === 'liability' ? amount / (1 - p) : amount / p;
  return {
    odd: 1 / p,
    shares,
    win: lay ? shares * p : shares * (1 - p),
    risk: lay ? shares * (1 - p) : shares * p,
  };
}

/** The outcome after the projected order, less its fee when one is known. */
export function applyProjection(outcome: Outcome, side: LadderSide, projection: Projection, fee?: number | null): Outcome {
  const f = typeof fee === 'number' && Number.isFinite(fee) && fee > 0 ? fee : 0;
  if (side === 'back') {
    return {
      ifThisWins: outcome.ifThisWins + projection.win - f,
      ifThisLoses: outcome.ifThisLoses - projection.risk - f,
    };
  }
  return {
    ifThisWins: outcome.ifThisWins - projection.risk - f,
    ifThisLoses: outcome.ifThisLoses + projection.win - f,
  };
}

/** Profit in each outcome of the market; locked when both are safely positive. */
export function outcomePnl(
  realized: number | null | undefined,
  position: Partial<LadderPosition> | null | undefined,
): Outcome & { edge: number; locked: boolean } {
  const r = realized ?? 0;
  const size = position?.size ?? 0;
  const avg = position?.avgPrice ?? 0;
  const oppSize = position?.oppSize ?? 0;
  const oppAvg = position?.oppAvg ?? 0;
  const ifThisWins = r + size * (1 - avg) - oppSize * oppAvg;
  const ifThisLoses = r - size * avg + oppSize * (1 - oppAvg);
  const edge = Math.min(ifThisWins, ifThisLoses);
  return { ifThisWins, ifThisLoses, edge, locked: edge > PNL_EPSILON };
}
