/**
 * The markets area's id sets that the text tables are keyed by. They are
 * declared here, once, because the tables sit below the markets area; the
 * area takes its ids from here, so an id without its texts does not compile.
 */

/** The groups of the markets list's colour slots, in the editor's order. */
export const MARKETS_COLOR_GROUP_IDS = ['janela', 'arvore', 'marcadores'] as const;
export type MarketsColorGroupId = (typeof MARKETS_COLOR_GROUP_IDS)[number];

/** The markets list's colour slots. */
export const MARKETS_COLOR_SLOT_IDS = [
  'azul',
  'barra',
  'borda',
  'papel',
  'texto',
  'textoFraco',
  'filete',
  'esporte',
  'liga',
  'hover',
  'aoVivo',
  'hora',
  'favorito',
  'odd',
  'lucro',
  'prejuizo',
] as const;
export type MarketsColorSlotId = (typeof MARKETS_COLOR_SLOT_IDS)[number];

/** The markets list's ready-made palettes. */
export const MARKETS_PALETTE_IDS = ['padrao', 'contraste', 'suave', 'escuro'] as const;
export type MarketsPaletteId = (typeof MARKETS_PALETTE_IDS)[number];

/** The markets list's categories, in the order of its toolbar. */
export const CATEGORY_IDS = ['all', 'sports', 'politics', 'crypto', 'pop-culture', 'business', 'science'] as const;
export type CategoryId = (typeof CATEGORY_IDS)[number];

/** The sports the tree groups games under. */
export const SPORT_IDS = [
  'all-sports',
  'soccer',
  'basketball',
  'tennis',
  'table-tennis',
  'american-football',
  'baseball',
  'cricket',
  'combat',
  'esports',
  'other',
] as const;
export type SportId = (typeof SPORT_IDS)[number];

/** The orders of the markets list. */
export const SORT_IDS = ['padrao', 'alfabetica'] as const;
export type SortId = (typeof SORT_IDS)[number];

/** The time filter's choices and group headings. */
export const TIME_FILTER_IDS = [
  'qualquerData',
  'grupoJogos',
  'grupoMercados',
  'live',
  'starts1h',
  'today',
  'tomorrow',
  'resolvesToday',
  'resolvesWeek',
] as const;
export type TimeFilterId = (typeof TIME_FILTER_IDS)[number];
