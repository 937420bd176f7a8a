import type { EventMarkets, MarketItem, OwnedItem, Selection } from '@market/catalogue';

const sel = (label: string, clobId: string, price: string): Selection => ({ label, clobId, price, oppClobId: `${clobId}-opp` });

const market = (
  key: string,
  group: MarketItem['group'],
  name: string,
  tipoId: string | null,
  selections: Selection[],
): OwnedItem => ({
  m: { key, group, name, tipoId, selections, dinheiro: { volume: null, liquidez: null } },
  ownerId: 'ev1',
});

/**
 * One game: two lines of totals listed before the winner market (the menu
 * orders by group, not by list), no handicap market, and a draw without a price.
 */
export const EVENT: EventMarkets = {
  mainTitle: 'Alfa x Beta',
  gameKey: 'alfa-beta',
  items: [
    market('tot25', 'totals', 'Total 2.5', 'totals|2.5|', [sel('Over 2.5', 'o25', '0.6'), sel('Under 2.5', 'u25', '0.4')]),
    market('tot35', 'totals', 'Total 3.5', 'totals|3.5|', [sel('Over 3.5', 'o35', '0.25'), sel('Under 3.5', 'u35', '0.75')]),
    market('win', 'match_odds', 'Vencedor', 'moneyline||', [
      sel('Alfa', 'alfa', '0.5'),
      sel('Beta', 'beta', '0.3'),
      sel('Empate', 'draw', '0'),
    ]),
  ],
};
