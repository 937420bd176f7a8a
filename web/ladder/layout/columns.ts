import { COLUMN_IDS, type ColumnId } from '@app/texts/ladderIds';

export { COLUMN_IDS, type ColumnId };

export interface LadderColumn {
  id: ColumnId;
  /** Always shown; cannot be hidden. */
  fixed: boolean;
  /** Chip colours in the settings panel. */
  chip: { bg: string; ink: string };
}

const BLACK = '#000000';
const WHITE = '#ffffff';

export const LADDER_COLUMNS: readonly LadderColumn[] = [
  { id: 'trend', fixed: false, chip: { bg: '#9ca3af', ink: BLACK } },
  { id: 'pnl', fixed: false, chip: { bg: '#059669', ink: WHITE } },
  { id: 'mybets', fixed: false, chip: { bg: '#7c3aed', ink: WHITE } },
  { id: 'lay', fixed: false, chip: { bg: '#e11d48', ink: WHITE } },
  { id: 'odd', fixed: true, chip: { bg: '#171717', ink: WHITE } },
  { id: 'back', fixed: false, chip: { bg: '#0ea5e9', ink: WHITE } },
  { id: 'vol', fixed: false, chip: { bg: '#f59e0b', ink: BLACK } },
  { id: 'bar', fixed: false, chip: { bg: '#65a30d', ink: WHITE } },
];

/** A column grows from a minimum by its share, or has a fixed width. */
export type ColumnWidth = { min: number; share: number } | { fixed: number };

export const CLASSIC_COLUMN_WIDTHS: Readonly<Record<ColumnId, ColumnWidth>> = {
  trend: { min: 18, share: 0.9 },
  pnl: { min: 24, share: 1.1 },
  mybets: { min: 20, share: 1 },
  lay: { min: 22, share: 1.05 },
  odd: { min: 32, share: 1.3 },
  back: { min: 22, share: 1.05 },
  vol: { min: 18, share: 0.8 },
  bar: { fixed: 8 },
};

export function isColumnId(id: unknown): id is ColumnId {
  return typeof id === 'string' && (COLUMN_IDS as readonly string[]).includes(id);
}

export function columnById(id: ColumnId): LadderColumn {
  return LADDER_COLUMNS.find((c) => c.id === id)!;
}

/** The columns shown, left to right. */
export function visibleColumns(layout: { order: readonly ColumnId[]; hidden: readonly ColumnId[] }): ColumnId[] {
  return layout.order.filter((id) => !layout.hidden.includes(id));
}

/** The CSS grid template of a row. */
export function columnTemplate(
  ids: readonly ColumnId[],
  widths: Readonly<Record<ColumnId, ColumnWidth>> = CLASSIC_COLUMN_WIDTHS,
): string {
  return ids
    .map((id) => {
      const w = widths[id];
      return 'fixed' in w ? `${w.fixed}px` : `minmax(${w.min}px,${w.share}fr)`;
    })
    .join(' ');
}

/** The narrowest width the columns fit in. */
export function columnsMinWidth(
  ids: readonly ColumnId[],
  widths: Readonly<Record<ColumnId, ColumnWidth>> = CLASSIC_COLUMN_WIDTHS,
): number {
  return ids.reduce((sum, id) => {
    const w = widths[id];
    return sum + ('fixed' in w ? w.fixed : w.min);
  }, 0);
}

/** Shows a hidden column or hides a shown one; the fixed column stays shown. */
export function toggleHiddenColumn(hidden: readonly ColumnId[], id: ColumnId): ColumnId[] {
  if (columnById(id)?.fixed) return [...hidden];
  return hidden.includes(id) ? hidden.filter((h) => h !== id) : [...hidden, id];
}
