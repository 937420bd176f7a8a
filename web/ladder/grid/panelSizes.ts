import { LADDER_SESSION_RANGES } from '@app/windows';

/** How far each panel may be dragged: a floor in px and a share of the window's inner height. */
export const PANEL_LIMITS = {
  ordersHeight: { min: 60, share: 0.75 },
  graficoHeight: { min: 70, share: 0.6 },
} as const;

export type PanelKey = keyof typeof PANEL_LIMITS;

/** The height a drag gives: the height at the press plus the pointer's rise, within the panel's limits. */
export function draggedHeight(key: PanelKey, startHeight: number, startY: number, y: number, innerHeight: number): number {
  const { min, share } = PANEL_LIMITS[key];
  const h = startHeight + (startY - y);
  return Math.max(min, Math.min(h, innerHeight * share));
}

/**
 * The height that is stored: rounded, and inside the stored range too, so a
 * tall window's drag is kept instead of reading back as the default.
 */
export function savedHeight(key: PanelKey, height: number): number {
  const [lo, hi] = LADDER_SESSION_RANGES[key];
  return Math.max(lo, Math.min(hi, Math.round(height)));
}
