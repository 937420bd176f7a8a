/** The markets list's colours: tables, the stored skin, its custom properties and its settings view. */
export {
  MARKETS_SKIN_DEFAULTS,
  MARKETS_SKIN_KEY,
  applyDarkSkins,
  isDarkColor,
  isDarkMarketsSkin,
  marketsSkinCssVars,
  marketsSkinStore,
  normalizeMarketsSkin,
  readMarketsSkin,
  saveMarketsSkin,
  useMarketsSkin,
  type MarketsSkin,
} from './skin';
export {
  marketsColor,
  marketsColorGroups,
  marketsColorSlot,
  marketsColorSlots,
  marketsPalette,
  marketsPalettes,
  type MarketsColors,
  type MarketsColorSlot,
  type MarketsPalette,
} from './tables';
export { MarketsSkinEditor } from './MarketsSkinEditor';
export { MarketsSkinPreview } from './MarketsSkinPreview';
export { FavoriteScopePicker } from './FavoriteScopePicker';
