/**
 * The frame's id sets that the text tables are keyed by (the ladder's skin
 * lives in the frame's theme, so its fonts, colours and palettes are here).
 * Each is declared once; the tables and the code that lists them take their
 * keys from here, so an id without its texts does not compile.
 */

/** The grid's fonts, in the order the settings list them. */
export const FONT_IDS = ['tahoma', 'system', 'narrow', 'mono'] as const;
export type FontId = (typeof FONT_IDS)[number];

/** The groups of the ladder's colour slots, in the editor's order. */
export const LADDER_COLOR_GROUP_IDS = ['janela', 'grade', 'book', 'minhas', 'marcadores', 'cursor'] as const;
export type LadderColorGroupId = (typeof LADDER_COLOR_GROUP_IDS)[number];

/** The ladder's colour slots. */
export const LADDER_COLOR_SLOT_IDS = [
  'title',
  'paper',
  'ink',
  'grid',
  'face',
  'back',
  'backInk',
  'lay',
  'layInk',
  'mybetBack',
  'mybetLay',
  'ltp',
  'profit',
  'loss',
  'barUp',
  'barDn',
  'hoverBook',
  'hoverOdd',
] as const;
export type LadderColorSlotId = (typeof LADDER_COLOR_SLOT_IDS)[number];

/** The ladder's ready-made palettes. */
export const LADDER_PALETTE_IDS = ['classica', 'contraste', 'suave', 'escuro'] as const;
export type LadderPaletteId = (typeof LADDER_PALETTE_IDS)[number];

/** The settings page's tabs, in the order of the tab bar. */
export const CONFIG_TAB_IDS = ['appearance', 'ladder', 'connection', 'wallet'] as const;
export type ConfigTabId = (typeof CONFIG_TAB_IDS)[number];

/** The exchange's state as the status page reports it. */
export const EXCHANGE_STATES = ['ok', 'instavel', 'fora', 'desconhecido'] as const;
export type ExchangeState = (typeof EXCHANGE_STATES)[number];

/** The steps of connecting a wallet, in order. */
export const SETUP_STEPS = ['chave', 'acesso', 'carteira'] as const;
export type SetupStep = (typeof SETUP_STEPS)[number];
