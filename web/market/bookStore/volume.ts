import type { PriceMap } from './bookMath';

/** What the store lends its volume keeper: reads of the current connect and the two writes it may make. */
export interface VolumeHost {
  /** Advanced by every connect and disconnect; a load that outlives its epoch must change nothing. */
  epoch(): number;
  /** The connected token, or null. */
  token(): string | null;
  tickSize(): number;
  volumeByPrice(): PriceMap;
  setVolumeByPrice(volume: Map<number, number>): void;
  /** Tells the store's trade listeners, as for a trade of the book's own socket. */
  tellTrade(price: number, size: number, t: number): void;
}

/**
 * Traded-volume keeping: the token's cached volume on connect, saving it, the
 * capture of live trades during a history load, the load itself and the
 * opposite token's trades.
 */
export interface BookVolume {
  cached(tokenId: string): Map<number, number>;
  save(tokenId: string, volume: PriceMap): void;
  /** Every trade applied with a positive size; `t` is its arrival time in seconds. */
  capture(price: number, size: number, t: number): void;
  loadHistory(conditionId: string, oppositeTokenId: string): void | Promise<void>;
  addOpposite(price: number, size: number): void;
}

/** Made once per store with the store's host. */
export type BookVolumeFactory = (host: VolumeHost) => BookVolume;

/** Keeps nothing. */
export const noVolume: BookVolumeFactory = () => ({
  cached: () => new Map(),
  save: () => {},
  capture: () => {},
  loadHistory: () => {},
  addOpposite: () => {},
});
