import type { PriceMap } from './bookMath';

/**
 * What the store asks of traded-volume keeping: the token's cached volume on
 * connect, saving it, and the history capture of trades. The default keeps
 * nothing.
 */
export interface BookVolume {
  cached(tokenId: string): Map<number, number>;
  save(tokenId: string, volume: PriceMap): void;
  /** Every trade applied with a positive size, for a history load in progress. */
  capture(price: number, size: number, t: number): void;
  loadHistory(conditionId: string, oppositeTokenId: string): void;
  addOpposite(price: number, size: number): void;
}

export const noVolume: BookVolume = {
  cached: () => new Map(),
  save: () => {},
  capture: () => {},
  loadHistory: () => {},
  addOpposite: () => {},
};
