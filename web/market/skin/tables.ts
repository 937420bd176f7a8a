import {
  MARKETS_COLOR_GROUP_IDS,
  type MarketsColorGroupId,
  type MarketsColorSlotId,
  type MarketsPaletteId,
} from '@app/texts/marketIds';

export type MarketsColors = Partial<Record<MarketsColorSlotId, string>>;

export interface MarketsColorSlot {
  id: MarketsColorSlotId;
  group: MarketsColorGroupId;
  /** The custom property the style sheet reads. */
  cssVar: string;
  /** The sheet's own colour, shown while the slot has no override. */
  base: string;
}

export interface MarketsPalette {
  id: MarketsPaletteId;
  colors: MarketsColors;
}

export const marketsColorGroups: readonly MarketsColorGroupId[] = MARKETS_COLOR_GROUP_IDS;

const slot = (id: MarketsColorSlotId, group: MarketsColorGroupId, cssVar: string, base: string): MarketsColorSlot => ({
  id,
  group,
  cssVar,
  base,
});

export const marketsColorSlots: readonly MarketsColorSlot[] = [
  slot('azul', 'janela', '--mk-azul', '#2f6fb5'),
  slot('barra', 'janela', '--mk-barra', '#eef3f9'),
  slot('borda', 'janela', '--mk-borda', '#c3d4e6'),
  slot('papel', 'arvore', '--mk-papel', '#ffffff'),
  slot('texto', 'arvore', '--mk-texto', '#1e293b'),
  slot('textoFraco', 'arvore', '--mk-texto-fraco', '#94a3b8'),
  slot('filete', 'arvore', '--mk-filete', '#eef2f7'),
  slot('esporte', 'arvore', '--mk-esporte', '#dbe9f7'),
  slot('liga', 'arvore', '--mk-liga', '#e4edf6'),
  slot('hover', 'arvore', '--mk-hover', '#f2f7fc'),
  slot('aoVivo', 'marcadores', '--mk-ao-vivo', '#dc2626'),
  slot('hora', 'marcadores', '--mk-hora', '#047857'),
  slot('favorito', 'marcadores', '--mk-favorito', '#f59e0b'),
  slot('odd', 'marcadores', '--mk-odd', '#eaf3fc'),
  slot('lucro', 'marcadores', '--mk-lucro', '#15803d'),
  slot('prejuizo', 'marcadores', '--mk-prejuizo', '#b91c1c'),
];

export function marketsColorSlot(id: string): MarketsColorSlot | undefined {
  return marketsColorSlots.find((s) => s.id === id);
}

/** The slot's override, else its base colour. */
export function marketsColor(colors: MarketsColors, id: MarketsColorSlotId): string {
  return colors[id] ?? marketsColorSlot(id)!.base;
}

export const marketsPalettes: readonly MarketsPalette[] = [
  { id: 'padrao', colors: {} },
  {
    id: 'contraste',
    colors: {
      azul: '#1f5fa8',
      borda: '#8fa9c6',
      barra: '#e3ecf6',
      texto: '#0b1220',
      textoFraco: '#5b6b7f',
      filete: '#d7e0ea',
      esporte: '#bcd8f2',
      liga: '#cfe0f0',
      hover: '#e2eefb',
      aoVivo: '#c40000',
      hora: '#00603f',
      favorito: '#e08c00',
      odd: '#dcebfa',
      lucro: '#006b2d',
      prejuizo: '#a10000',
    },
  },
  {
    id: 'suave',
    colors: {
      azul: '#6f9dcb',
      borda: '#dde5ee',
      barra: '#f6f8fb',
      texto: '#3d4a5c',
      textoFraco: '#a9b4c2',
      filete: '#f2f5f9',
      esporte: '#e8f0f8',
      liga: '#f0f4f9',
      hover: '#f7fafd',
      aoVivo: '#e06666',
      hora: '#4f9078',
      favorito: '#e8c06a',
      odd: '#f2f7fc',
      lucro: '#4f9068',
      prejuizo: '#c07a7a',
    },
  },
  {
    id: 'escuro',
    colors: {
      azul: '#2a4d75',
      borda: '#3a3f47',
      barra: '#22252a',
      papel: '#161719',
      texto: '#e4e4e6',
      textoFraco: '#8b909a',
      filete: '#2a2d33',
      esporte: '#2c3a4c',
      liga: '#242a33',
      hover: '#20242a',
      aoVivo: '#f87171',
      hora: '#4ade80',
      favorito: '#fbbf24',
      odd: '#243040',
      lucro: '#4ade80',
      prejuizo: '#f87171',
    },
  },
];

export function marketsPalette(id: MarketsPaletteId): MarketsPalette {
  return marketsPalettes.find((p) => p.id === id) ?? marketsPalettes[0];
}

/** The two maps hold exactly the same slots with the same colours. */
export function sameColors(
  a: Readonly<Record<string, string | undefined>>,
  b: Readonly<Record<string, string | undefined>>,
): boolean {
  const ka = Object.keys(a).filter((k) => a[k] !== undefined);
  const kb = Object.keys(b).filter((k) => b[k] !== undefined);
  return ka.length === kb.length && ka.every((k) => a[k] === b[k]);
}
