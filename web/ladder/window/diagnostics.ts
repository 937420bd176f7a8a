/** The context record copied with the window's diagnostics dump. */
import type { Route } from '@app/dataRoute';
import type { PnlFigures } from '@ladder/positions/pnlFigures';
import type { ShownPosition } from '@ladder/state/derived';
import { shownPosition, walletKindLabel } from '@ladder/state/derived';
import type { LadderWindowState } from '@ladder/state/store';

export interface DiagGrid {
  tick: number;
  linhas: number;
  agrupado: boolean;
}

export type DiagContext = {
  build: string;
  versao: string | undefined;
  armazenamentoKB: number | null;
  carteira: string;
  mercado: string;
  transporte: Route;
  ws: LadderWindowState['userWsStatus'];
  book: unknown;
  grade: DiagGrid;
  posicao: ShownPosition | null;
  realizado: number;
  realizadoExibido: number;
  taxaSessao: number;
  fillsSemLado: number;
  taxaCobertura: LadderWindowState['feeCoverage'];
};

/** What the wallet kind reads as when the credentials cannot be read at all. */
export const UNREADABLE_WALLET = '?';

export async function walletKindOf(signatureType: () => Promise<number | null>): Promise<string> {
  try {
    return walletKindLabel(await signatureType());
  } catch {
    return UNREADABLE_WALLET;
  }
}

export function diagContext(
  state: LadderWindowState,
  env: {
    build: string;
    versao: string | null;
    armazenamentoKB: number | null;
    carteira: string;
    transporte: Route;
    book: unknown;
    grade: DiagGrid;
    /** The realized figure as the window shows it, with the fees taken off it. */
    pnl: Pick<PnlFigures, 'realizedPnl' | 'fees' | 'semLado'>;
  },
): DiagContext {
  return {
    build: env.build,
    versao: env.versao ?? undefined,
    armazenamentoKB: env.armazenamentoKB,
    carteira: env.carteira,
    mercado: state.params.cond.slice(-6),
    transporte: env.transporte,
    ws: state.userWsStatus,
    book: env.book,
    grade: env.grade,
    posicao: shownPosition(state.position),
    realizado: state.realized,
    realizadoExibido: env.pnl.realizedPnl,
    taxaSessao: env.pnl.fees,
    fillsSemLado: env.pnl.semLado,
    taxaCobertura: state.feeCoverage,
  };
}
