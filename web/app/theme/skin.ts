/** The trader's ladder look: one record for every window, applied as custom properties. */
import { createPrefStore } from '../prefs';
import type { FontId } from '../texts/appIds';
import { isFontId, ladderColorSlot, ladderColorSlots, ladderFontStack, type LadderColors } from './tables';

export interface LadderSkin {
  fontSize: number;
  oddBoost: number;
  rowHeight: number;
  fontFamily: FontId;
  /** Overrides only; a slot absent here draws in its base colour. */
  colors: LadderColors;
}

export const LADDER_SKIN_KEY = 'velatrix_ladder_skin';

export const LADDER_SKIN_DEFAULTS: LadderSkin = { fontSize: 11, oddBoost: 0, rowHeight: 18, fontFamily: 'tahoma', colors: {} };

const HEX_COLOR = /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i;

function bounded(value: unknown, fallback: number, lo: number, hi: number): number {
  let n = NaN;
  if (typeof value === 'number') n = value;
  else if (typeof value === 'string' && value.trim() !== '') n = Number(value);
  if (!Number.isFinite(n)) return fallback;
  return Math.min(hi, Math.max(lo, Math.round(n)));
}

function normalizeColors(value: unknown): LadderColors {
  const out: LadderColors = {};
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return out;
  for (const [id, color] of Object.entries(value as Record<string, unknown>)) {
    const s = ladderColorSlot(id);
    if (s && typeof color === 'string' && HEX_COLOR.test(color)) out[s.id] = color.toLowerCase();
  }
  return out;
}

export function normalizeLadderSkin(stored: unknown): LadderSkin {
  const rec = stored !== null && typeof stored === 'object' && !Array.isArray(stored) ? (stored as Record<string, unknown>) : {};
  return {
    fontSize: bounded(rec.fontSize, 11, 8, 18),
    oddBoost: bounded(rec.oddBoost, 0, -2, 8),
    rowHeight: bounded(rec.rowHeight, 18, 12, 40),
    fontFamily: isFontId(rec.fontFamily) ? rec.fontFamily : 'tahoma',
    colors: normalizeColors(rec.colors),
  };
}

export const ladderSkinStore = createPrefStore(LADDER_SKIN_KEY, LADDER_SKIN_DEFAULTS, normalizeLadderSkin);

export const readLadderSkin = (): LadderSkin => ladderSkinStore.read();
export const saveLadderSkin = (skin: LadderSkin): void => ladderSkinStore.save(skin);

/** The skin, following every change made in any window. */
export function useLadderSkin(): { skin: LadderSkin; update(partial: Partial<LadderSkin>): void; reset(): void } {
  const { value, update, reset } = ladderSkinStore.use();
  return { skin: value, update, reset };
}

/** "#0d0d0d" on a light background, "#f2f2f2" on a dark one. */
export function contrastInk(color: string): '#0d0d0d' | '#f2f2f2' {
  let hex = color.trim().replace(/^#/, '');
  if (hex.length === 3) hex = [...hex].map((c) => c + c).join('');
  const channel = (i: number) => parseInt(hex.slice(i, i + 2), 16);
  const luminance = (299 * channel(0) + 587 * channel(2) + 114 * channel(4)) / 1000;
  return luminance > 140 ? '#0d0d0d' : '#f2f2f2';
}

const mix = (color: string, percent: number, other: string) => `color-mix(in srgb, ${color} ${percent}%, ${other})`;

/** The custom properties that draw a skin; what it leaves out keeps the sheet's default. */
export function ladderSkinCssVars(skin: LadderSkin): Record<string, string> {
  const vars: Record<string, string> = {
    '--gt-fs-grid': `${skin.fontSize}px`,
    '--gt-fs-odd': `${Math.max(8, skin.fontSize + skin.oddBoost)}px`,
    '--gt-row-h': `${skin.rowHeight}px`,
    '--gt-hdr-h': `${Math.max(16, skin.rowHeight)}px`,
  };
  if (skin.fontFamily !== 'tahoma') vars['--gt-font'] = ladderFontStack(skin.fontFamily);
  const c = skin.colors;
  for (const s of ladderColorSlots) {
    const value = c[s.id];
    if (value !== undefined) vars[s.cssVar] = value;
  }
  if (c.ltp !== undefined) vars['--gt-ltp-edge'] = mix(c.ltp, 60, 'black');
  const mine = c.mybetBack ?? c.mybetLay;
  if (mine !== undefined) vars['--gt-mybet-ink'] = contrastInk(mine);
  if (c.title !== undefined) {
    vars['--gt-title-a'] = mix(c.title, 68, 'white');
    vars['--gt-title-c'] = mix(c.title, 74, 'black');
    vars['--gt-border'] = mix(c.title, 74, 'black');
  }
  return vars;
}
