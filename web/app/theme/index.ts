/** The classic look: the theme provider, the ladder skin and its tables. */
export { ThemeContext, ThemeProvider, useTheme, type ThemeValue, type UiMode } from './ThemeProvider';
export {
  LADDER_SKIN_DEFAULTS,
  LADDER_SKIN_KEY,
  contrastInk,
  ladderSkinCssVars,
  ladderSkinStore,
  normalizeLadderSkin,
  readLadderSkin,
  saveLadderSkin,
  useLadderSkin,
  type LadderSkin,
} from './skin';
export {
  isFontId,
  ladderColorGroups,
  ladderColorSlot,
  ladderColorSlots,
  ladderFontStack,
  ladderFontStacks,
  ladderPalette,
  ladderPalettes,
  type LadderColors,
  type LadderColorSlot,
  type LadderFontStack,
  type LadderPalette,
} from './tables';
