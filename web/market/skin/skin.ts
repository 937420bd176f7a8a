/** The trader's markets look: colour overrides shared by every window, applied as custom properties. */
import { createPrefStore } from '@app/prefs';
import { isRecord } from '@app/guards';
import { ladderPalette, readLadderSkin, saveLadderSkin } from '@app/theme';
import { marketsColor, marketsColorSlot, marketsColorSlots, marketsPalette, sameColors, type MarketsColors } from './tables';

export interface MarketsSkin {
  /** Overrides only; a slot absent here draws in its base colour. */
  colors: MarketsColors;
}

export const MARKETS_SKIN_KEY = 'velatrix_markets_skin';

export const MARKETS_SKIN_DEFAULTS: MarketsSkin = { colors: {} };

const HEX_COLOR = /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i;

export function normalizeMarketsSkin(stored: unknown): MarketsSkin {
  const colors: MarketsColors = {};
  const raw = isRecord(stored) ? stored.colors : undefined;
  if (isRecord(raw)) {
    for (const [id, color] of Object.entries(raw)) {
      const s = marketsColorSlot(id);
      if (s && typeof color === 'string' && HEX_COLOR.test(color)) colors[s.id] = color.toLowerCase();
    }
  }
  return { colors };
}

export const marketsSkinStore = createPrefStore(MARKETS_SKIN_KEY, MARKETS_SKIN_DEFAULTS, normalizeMarketsSkin);

export const readMarketsSkin = (): MarketsSkin => marketsSkinStore.read();
export const saveMarketsSkin = (skin: MarketsSkin): void => marketsSkinStore.save(skin);

/** The skin, following every change made in any window. */
export function useMarketsSkin(): { skin: MarketsSkin; update(partial: Partial<MarketsSkin>): void; reset(): void } {
  const { value, update, reset } = marketsSkinStore.use();
  return { skin: value, update, reset };
}

/** (299 R + 587 G + 114 B) / 1000 ≤ 140, with a 3-digit colour doubled out first. */
export function isDarkColor(color: string): boolean {
  let hex = color.trim().replace(/^#/, '');
  if (hex.length === 3) hex = [...hex].map((c) => c + c).join('');
  const channel = (i: number) => parseInt(hex.slice(i, i + 2), 16);
  return (299 * channel(0) + 587 * channel(2) + 114 * channel(4)) / 1000 <= 140;
}

const mix = (color: string, percent: number, other: string) => `color-mix(in srgb, ${color} ${percent}%, ${other})`;

/** The custom properties for an element of class `mk-scope`; what is left out keeps the sheet's default. */
export function marketsSkinCssVars(skin: MarketsSkin): Record<string, string> {
  const vars: Record<string, string> = {};
  for (const s of marketsColorSlots) {
    const value = skin.colors[s.id];
    if (value !== undefined) vars[s.cssVar] = value;
  }
  const azul = marketsColor(skin.colors, 'azul');
  if (isDarkColor(marketsColor(skin.colors, 'odd'))) vars['--mk-odd-ink'] = mix(azul, 32, 'white');
  vars['--gt-title-a'] = mix(azul, 78, 'white');
  vars['--gt-title-b'] = azul;
  vars['--gt-title-c'] = mix(azul, 72, 'black');
  vars['--gt-border'] = mix(azul, 72, 'black');
  return vars;
}

/** The switch shows dark only while the colours are exactly the dark palette. */
export function isDarkMarketsSkin(skin: MarketsSkin): boolean {
  return sameColors(skin.colors, marketsPalette('escuro').colors);
}

/** Darkens (or lightens) the markets skin and the ladder skin together; their other settings stay. */
export function applyDarkSkins(dark: boolean): void {
  saveLadderSkin({ ...readLadderSkin(), colors: dark ? { ...ladderPalette('escuro').colors } : {} });
  saveMarketsSkin({ ...readMarketsSkin(), colors: dark ? { ...marketsPalette('escuro').colors } : {} });
}
