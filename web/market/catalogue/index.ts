/** The catalogue: its model, the requests on both data routes and the vendor's feed in parts. */
export type {
  CatalogueEvent,
  CatalogueMarket,
  CatalogueOutcome,
  CataloguePart,
  CatalogueSummary,
  EventMarkets,
  GameGroup,
  ListField,
  MarketGroupId,
  MarketItem,
  Money,
  Numeric,
  OwnedItem,
  Selection,
} from './types';
export { parseCatalogueEvent, parseCatalogueEvents, parseCatalogueMarket } from './parse';
export { MARKET_GROUPS, bucketName, eventToMarkets, marketGroupOf, marketTypeId, tokenIdsOf } from './markets';
export { findItemByToken, groupEventsByGame, ladderTargetFor, neighbourLine } from './games';
export { formatMoneyCompact, moneyOf, moneyTooltip } from './money';
export { attachMarkets, gameMoney, isSummaryOnly, summaryMarketCount, summaryMatches, summaryOnlyIds } from './summary';
export { gammaGet, loadEventMarkets } from './gamma';
export { FEED_PAUSE_MS, FEED_TIMEOUTS, loadCentralCatalogue, type FeedTimeouts } from './feed';
