import {
  LADDER_COLOR_GROUP_IDS,
  type FontId,
  type LadderColorGroupId,
  type LadderColorSlotId,
  type LadderPaletteId,
} from '../texts/appIds';

export interface LadderFontStack {
  id: FontId;
  stack: string;
}

/** The grid's fonts, in the order the settings list them; an unknown id takes the first. */
export const ladderFontStacks: readonly LadderFontStack[] = [
  { id: 'tahoma', stack: 'Tahoma, "Segoe UI", "Helvetica Neue", Arial, sans-serif' },
  { id: 'system', stack: 'system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif' },
  { id: 'narrow', stack: '"Arial Narrow", "Liberation Sans Narrow", "Helvetica Neue Condensed", Tahoma, sans-serif' },
  { id: 'mono', stack: 'ui-monospace, SFMono-Regular, Menlo, Consolas, "Liberation Mono", monospace' },
];

export const isFontId = (v: unknown): v is FontId => ladderFontStacks.some((f) => f.id === v);

export function ladderFontStack(id: FontId): string {
  return (ladderFontStacks.find((f) => f.id === id) ?? ladderFontStacks[0]).stack;
}

export const ladderColorGroups: readonly LadderColorGroupId[] = LADDER_COLOR_GROUP_IDS;

export interface LadderColorSlot {
  id: LadderColorSlotId;
  group: LadderColorGroupId;
  /** The custom property the style sheet reads. */
  cssVar: string;
  /** The sheet's own colour, used while the slot has no override. */
  base: string;
}

const slot = (id: LadderColorSlotId, group: LadderColorGroupId, cssVar: string, base: string): LadderColorSlot => ({
  id,
  group,
  cssVar,
  base,
});

export const ladderColorSlots: readonly LadderColorSlot[] = [
  slot('title', 'janela', '--gt-title-b', '#1c5aa8'),
  slot('paper', 'grade', '--gt-paper', '#ffffff'),
  slot('ink', 'grade', '--gt-ink', '#000000'),
  slot('grid', 'grade', '--gt-grid', '#808080'),
  slot('face', 'grade', '--gt-face', '#d4d0c8'),
  slot('back', 'book', '--gt-back', '#c6cee4'),
  slot('backInk', 'book', '--gt-back-ink', '#000080'),
  slot('lay', 'book', '--gt-lay', '#edb9d1'),
  slot('layInk', 'book', '--gt-lay-ink', '#800040'),
  slot('mybetBack', 'minhas', '--gt-mybet-back', '#7f9fd8'),
  slot('mybetLay', 'minhas', '--gt-mybet-lay', '#dd93b8'),
  slot('ltp', 'marcadores', '--gt-ltp', '#90ee90'),
  slot('profit', 'marcadores', '--gt-profit', '#008000'),
  slot('loss', 'marcadores', '--gt-loss', '#cc0000'),
  slot('barUp', 'marcadores', '--gt-bar-up', '#90ee90'),
  slot('barDn', 'marcadores', '--gt-bar-dn', '#ff9999'),
  slot('hoverBook', 'cursor', '--gt-hover-book', '#ff8c00'),
  slot('hoverOdd', 'cursor', '--gt-hover-odd', '#0a84ff'),
];

export function ladderColorSlot(id: LadderColorSlotId): LadderColorSlot;
export function ladderColorSlot(id: string): LadderColorSlot | undefined;
export function ladderColorSlot(id: string): LadderColorSlot | undefined {
  return ladderColorSlots.find((s) => s.id === id);
}

export type LadderColors = Partial<Record<LadderColorSlotId, string>>;

export interface LadderPalette {
  id: LadderPaletteId;
  /** Replaces the skin's colour map as a whole. */
  colors: LadderColors;
}

export const ladderPalettes: readonly LadderPalette[] = [
  { id: 'classica', colors: {} },
  {
    id: 'contraste',
    colors: {
      grid: '#4a4a4a',
      back: '#a3b8e8',
      backInk: '#00003d',
      lay: '#eb96c1',
      layInk: '#5c002e',
      mybetBack: '#4a7ad0',
      mybetLay: '#d4649c',
      ltp: '#5ce65c',
      profit: '#006b00',
      loss: '#c40000',
      barUp: '#7ce07c',
      barDn: '#ff8080',
    },
  },
  {
    id: 'suave',
    colors: {
      paper: '#fcfcfd',
      grid: '#bcbcbc',
      face: '#e8e5df',
      back: '#dae2f3',
      backInk: '#2a3d70',
      lay: '#f4d5e4',
      layInk: '#7a2b52',
      mybetBack: '#9db4e0',
      mybetLay: '#e6afca',
      ltp: '#c9efc9',
      profit: '#2e7d32',
      loss: '#c62828',
      barUp: '#d3eed3',
      barDn: '#f6d2d2',
    },
  },
  {
    id: 'escuro',
    // The title bar stays blue: the window frame keeps its colour in every palette.
    colors: {
      paper: '#161719',
      ink: '#e4e4e6',
      grid: '#3d3f44',
      face: '#2b2d31',
      back: '#24405f',
      backInk: '#a9cbf2',
      lay: '#5b2542',
      layInk: '#f2acce',
      mybetBack: '#3d74b8',
      mybetLay: '#ad4d83',
      ltp: '#2f6b34',
      profit: '#4ade80',
      loss: '#f87171',
      barUp: '#2c5c30',
      barDn: '#6d2c2c',
    },
  },
];

export function ladderPalette(id: LadderPaletteId): LadderPalette {
  return ladderPalettes.find((p) => p.id === id) ?? ladderPalettes[0];
}
