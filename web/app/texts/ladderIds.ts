/**
 * The ladder's id sets that the text tables are keyed by. They are declared
 * here, once, because the tables sit below the ladder; the ladder takes its
 * ids from here, so a column, action or value mode without its texts does
 * not compile.
 */

/** The ladder's columns, in default order. */
export const COLUMN_IDS = ['trend', 'pnl', 'mybets', 'lay', 'odd', 'back', 'vol', 'bar'] as const;
export type ColumnId = (typeof COLUMN_IDS)[number];

/** The actions a key can trigger, in the order a combo is matched. */
export const SHORTCUT_IDS = [
  'cancelAll',
  'cancelBack',
  'cancelLay',
  'closeMarket',
  'center',
  'centerAll',
  'toggleStakeMode',
  'invertOdds',
  'openSettings',
] as const;
export type ShortcutId = (typeof SHORTCUT_IDS)[number];

/** How an order value is read: shares; money; money with a lay's value as its liability. */
export const VALUE_MODE_IDS = ['cotas', 'stake', 'liability'] as const;
export type ValueMode = (typeof VALUE_MODE_IDS)[number];

/** The ladder settings' tabs, in the order of the tab bar. */
export const LADDER_CONFIG_TAB_IDS = ['grid', 'skin', 'values', 'keys'] as const;
export type LadderConfigTabId = (typeof LADDER_CONFIG_TAB_IDS)[number];

/** Why a merge of pairs was refused or failed. */
export const MERGE_REFUSALS = [
  'nao-configurado',
  'carteira-nao-suportada',
  'sem-pares',
  'carteira-inexistente',
  'falhou',
] as const;
export type MergeRefusal = (typeof MERGE_REFUSALS)[number];
