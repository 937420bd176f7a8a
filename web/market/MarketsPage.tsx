/** The markets page ("/markets"). */
export function MarketsPage() {
  return null;
}
