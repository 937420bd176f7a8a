/** What the book holds at a clicked price, for the click's diagnostics. */
export interface LiquidityReading {
  /** Shares resting on the clicked side at that price (the queue the order joins). */
  naFila: number;
  /** Shares on the other side that the order would match at once. */
  paraCasar: number;
  /** Levels summed into `paraCasar`. */
  niveis: number;
}

const SAME_PRICE = 1e-9;

/**
 * For a back: the bids at p queue and the asks at or below p + reach match;
 * for a lay: the asks at p queue and the bids at or above p − reach match.
 */
export function liquidityAt(
  bids: ReadonlyMap<number, number>,
  asks: ReadonlyMap<number, number>,
  p: number,
  side: 'back' | 'lay',
  reach = 0.0005,
): LiquidityReading {
  const queue = side === 'back' ? bids : asks;
  const other = side === 'back' ? asks : bids;
  let naFila = 0;
  for (const [price, size] of queue) if (Math.abs(price - p) <= SAME_PRICE) naFila += size;
  let paraCasar = 0;
  let niveis = 0;
  for (const [price, size] of other) {
    const reaches = side === 'back' ? price <= p + reach : price >= p - reach;
    if (!reaches || !(size > 0)) continue;
    paraCasar += size;
    niveis += 1;
  }
  return { naFila, paraCasar, niveis };
}

export function isDisproportionate(asked: number, available: number, factor = 3): boolean {
  return asked > factor * available;
}
