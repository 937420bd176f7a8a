/** The average price the book would pay now for shares sold at market. */
export type PriceLevels = ReadonlyMap<number, number>;

/**
 * For this token the bids from the highest down; for the opposite token the
 * asks from the lowest up, each read as 1 − ask (selling the opposite token
 * is buying this one's complement). Empty or out-of-range levels are
 * skipped. 0 when the book takes nothing.
 */
export function exitVwap(qty: number, isOpp: boolean, bids: PriceLevels, asks: PriceLevels): number {
  if (!(qty > 0)) return 0;
  const levels = [...(isOpp ? asks : bids)]
    .filter(([price, size]) => price > 0 && price < 1 && size > 0)
    .sort(([a], [b]) => (isOpp ? a - b : b - a));
  let taken = 0;
  let money = 0;
  for (const [price, size] of levels) {
    if (taken >= qty) break;
    const take = Math.min(size, qty - taken);
    taken += take;
    money += take * (isOpp ? 1 - price : price);
  }
  return taken > 0 ? money / taken : 0;
}
