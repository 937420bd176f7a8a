import { createPrefStore } from '../prefs';

/** Size and panel settings that every ladder window shares. */
export interface LadderSession {
  ordersVisible: boolean;
  ordersHeight: number;
  graficoVisivel: boolean;
  graficoHeight: number;
  pinned: boolean;
  width: number;
  height: number;
}

export const LADDER_SESSION_KEY = 'velatrix_ladder_session';

export const LADDER_SESSION_DEFAULTS: LadderSession = {
  ordersVisible: true,
  ordersHeight: 150,
  graficoVisivel: false,
  graficoHeight: 140,
  pinned: false,
  width: 280,
  height: 820,
};

type NumberKey = 'ordersHeight' | 'graficoHeight' | 'width' | 'height';

/** The stored range of each size; a value outside it reads back as the default. */
export const LADDER_SESSION_RANGES: Readonly<Record<NumberKey, readonly [number, number]>> = {
  ordersHeight: [60, 900],
  graficoHeight: [70, 600],
  width: [150, 4000],
  height: [120, 4000],
};

// A value out of its range is a stale or foreign record: take the default, never a clamp.
function inRange(value: unknown, key: NumberKey): number {
  const n = Math.round(Number(value));
  const [lo, hi] = LADDER_SESSION_RANGES[key];
  return Number.isFinite(n) && n >= lo && n <= hi ? n : LADDER_SESSION_DEFAULTS[key];
}

export function normalizeLadderSession(stored: unknown): LadderSession {
  const rec = stored !== null && typeof stored === 'object' && !Array.isArray(stored) ? (stored as Record<string, unknown>) : {};
  return {
    ordersVisible: rec.ordersVisible !== false,
    ordersHeight: inRange(rec.ordersHeight, 'ordersHeight'),
    graficoVisivel: rec.graficoVisivel === true,
    graficoHeight: inRange(rec.graficoHeight, 'graficoHeight'),
    pinned: rec.pinned === true,
    width: inRange(rec.width, 'width'),
    height: inRange(rec.height, 'height'),
  };
}

export const ladderSessionStore = createPrefStore(LADDER_SESSION_KEY, LADDER_SESSION_DEFAULTS, normalizeLadderSession);

export const readLadderSession = (): LadderSession => ladderSessionStore.read();
export const saveLadderSession = (session: LadderSession): void => ladderSessionStore.save(session);
