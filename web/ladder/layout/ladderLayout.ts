import { createPrefStore } from '@app/prefs';
import { VALUE_MODE_IDS } from '@app/texts/ladderIds';
import type { ValueMode } from '@ladder/math/projection';
import { toNumber } from '@ladder/math/numbers';
import { COLUMN_IDS, columnById, isColumnId, type ColumnId } from './columns';

export type { ValueMode };
export type CancelBeforeExit = 'nada' | 'vendas' | 'todas';

export interface LadderLayout {
  order: ColumnId[];
  hidden: ColumnId[];
  invertOdds: boolean;
  swapDepth: boolean;
  showFees: boolean;
  /** Seconds; 0 = off. */
  avisoPlantadaSeg: number;
  cancelarAntesDeSair: CancelBeforeExit;
  juntarAutomatico: boolean;
  stakes: number[];
  valueMode: ValueMode;
  groupTicks: boolean;
  sound: boolean;
  statusBar: boolean;
  menuSoFavoritos: boolean;
  valorPorJanela: boolean;
  tituloUltimaOdd: boolean;
  tituloVolumeTotal: boolean;
  tituloPesoDinheiro: boolean;
}

export const LADDER_LAYOUT_KEY = 'velatrix_ladder_layout';
/** Written by earlier versions; read, never written. */
export const LEGACY_STAKE_MODE_KEY = 'velatrix_stakeMode';

export const LADDER_LAYOUT_DEFAULTS: LadderLayout = {
  order: [...COLUMN_IDS],
  hidden: [],
  invertOdds: false,
  swapDepth: false,
  showFees: true,
  avisoPlantadaSeg: 0,
  cancelarAntesDeSair: 'nada',
  juntarAutomatico: true,
  stakes: [10, 50, 100, 200, 500, 1000],
  valueMode: 'cotas',
  groupTicks: true,
  sound: true,
  statusBar: true,
  menuSoFavoritos: false,
  valorPorJanela: false,
  tituloUltimaOdd: false,
  tituloVolumeTotal: false,
  tituloPesoDinheiro: false,
};

const MAX_STAKES = 8;
const MAX_ALERT_SECONDS = 3600;
const CANCEL_BEFORE_EXIT: readonly CancelBeforeExit[] = ['nada', 'vendas', 'todas'];

/**
 * The stored column order with unknown and repeated ids dropped, and every
 * missing column put back next to its default neighbour on the left.
 */
function repairOrder(stored: unknown): ColumnId[] {
  const order: ColumnId[] = [];
  if (Array.isArray(stored)) for (const id of stored) if (isColumnId(id) && !order.includes(id)) order.push(id);
  COLUMN_IDS.forEach((id, i) => {
    if (order.includes(id)) return;
    const neighbour = COLUMN_IDS.slice(0, i)
      .reverse()
      .find((before) => order.includes(before));
    order.splice(neighbour ? order.indexOf(neighbour) + 1 : 0, 0, id);
  });
  return order;
}

function repairHidden(stored: unknown): ColumnId[] {
  const hidden: ColumnId[] = [];
  if (Array.isArray(stored)) {
    for (const id of stored) if (isColumnId(id) && !columnById(id).fixed && !hidden.includes(id)) hidden.push(id);
  }
  return hidden;
}

function repairStakes(stored: unknown): number[] {
  const stakes: number[] = [];
  if (Array.isArray(stored)) {
    for (const entry of stored) {
      const n = Math.floor(toNumber(entry));
      if (Number.isFinite(n) && n > 0 && !stakes.includes(n)) stakes.push(n);
    }
  }
  return stakes.length ? stakes.slice(0, MAX_STAKES) : [...LADDER_LAYOUT_DEFAULTS.stakes];
}

function repairAlertSeconds(stored: unknown): number {
  const n = toNumber(stored);
  return Number.isFinite(n) && n > 0 ? Math.min(Math.round(n), MAX_ALERT_SECONDS) : 0;
}

function readLegacyStakeMode(): string | null {
  try {
    return window.localStorage.getItem(LEGACY_STAKE_MODE_KEY);
  } catch {
    return null;
  }
}

/**
 * The value mode of a stored layout; layouts from before value modes carry
 * a money switch in a key of their own and the lay convention in `layMode`.
 */
export function migrateValueMode(stored: unknown): ValueMode {
  const rec = (stored && typeof stored === 'object' ? stored : {}) as Record<string, unknown>;
  if (VALUE_MODE_IDS.includes(rec.valueMode as ValueMode)) return rec.valueMode as ValueMode;
  if (readLegacyStakeMode() === '1') return rec.layMode === 'liability' ? 'liability' : 'stake';
  return 'cotas';
}

/** Any stored value (or nothing) as a complete, valid layout. */
export function normalizeLadderLayout(stored: unknown): LadderLayout {
  const rec = (stored && typeof stored === 'object' && !Array.isArray(stored) ? stored : {}) as Record<string, unknown>;
  const onlyIfTrue = (v: unknown) => v === true;
  const unlessFalse = (v: unknown) => v !== false;
  return {
    order: repairOrder(rec.order),
    hidden: repairHidden(rec.hidden),
    invertOdds: onlyIfTrue(rec.invertOdds),
    swapDepth: onlyIfTrue(rec.swapDepth),
    showFees: unlessFalse(rec.showFees),
    avisoPlantadaSeg: repairAlertSeconds(rec.avisoPlantadaSeg),
    cancelarAntesDeSair: CANCEL_BEFORE_EXIT.includes(rec.cancelarAntesDeSair as CancelBeforeExit)
      ? (rec.cancelarAntesDeSair as CancelBeforeExit)
      : 'nada',
    juntarAutomatico: unlessFalse(rec.juntarAutomatico),
    stakes: repairStakes(rec.stakes),
    valueMode: migrateValueMode(rec),
    groupTicks: unlessFalse(rec.groupTicks),
    sound: unlessFalse(rec.sound),
    statusBar: unlessFalse(rec.statusBar),
    menuSoFavoritos: onlyIfTrue(rec.menuSoFavoritos),
    valorPorJanela: onlyIfTrue(rec.valorPorJanela),
    tituloUltimaOdd: onlyIfTrue(rec.tituloUltimaOdd),
    tituloVolumeTotal: onlyIfTrue(rec.tituloVolumeTotal),
    tituloPesoDinheiro: onlyIfTrue(rec.tituloPesoDinheiro),
  };
}

const layoutStore = createPrefStore(LADDER_LAYOUT_KEY, LADDER_LAYOUT_DEFAULTS, normalizeLadderLayout);

/** The layout as stored now, without following its changes. */
export function readLadderLayout(): LadderLayout {
  return layoutStore.read();
}

/** Changes part of the layout outside components; every window follows. */
export function updateLadderLayout(partial: Partial<LadderLayout>): void {
  layoutStore.save({ ...layoutStore.read(), ...partial });
}

/** The layout, following every change made in any window. */
export function useLadderLayout(): {
  layout: LadderLayout;
  update(partial: Partial<LadderLayout>): void;
  reset(): void;
} {
  const { value, update, reset } = layoutStore.use();
  return { layout: value, update, reset };
}

/** The money convention of lay clicks while a money mode is on. */
export function layModeOf(valueMode: ValueMode): 'stake' | 'liability' {
  return valueMode === 'liability' ? 'liability' : 'stake';
}
