/** What each ladder shortcut does in this window; the key table itself belongs to the layout. */
import type { ShortcutAction } from '@ladder/layout';
import type { LadderController } from './controller';
import { sideRowIds } from '@ladder/state/selectors';

export interface HotkeyView {
  scrollToCenter(): void;
}

export function ladderHotkeyHandlers(c: LadderController, view: HotkeyView): Record<ShortcutAction, () => void> {
  const state = () => c.store.getState();
  const nothingToCancel = (description: string) => c.deps.toast({ title: c.deps.texts().nadaParaCancelar, description });
  const cancelSide = (lay: boolean) => {
    const s = state();
    const ids = sideRowIds(c.selectors.visibleOrders(s), s.params.token, s.params.opp, lay);
    if (ids.length === 0) nothingToCancel(c.deps.texts().semOrdensDoLado(lay ? 'Lay' : 'Back'));
    else c.deps.trading.cancelIds(ids);
  };
  return {
    cancelAll: () => {
      const ids = c.selectors.visibleOrders(state()).map((o) => String(o.id));
      if (ids.length === 0) nothingToCancel(c.deps.texts().semOrdensAbertas);
      else c.deps.trading.cancelIds(ids);
    },
    cancelBack: () => cancelSide(false),
    cancelLay: () => cancelSide(true),
    closeMarket: () => {
      if (!c.selectors.hasPosition(state())) {
        const t = c.deps.texts();
        c.deps.toast({ title: t.semPosicao, description: t.semPosicaoNaLadder });
      } else c.deps.trading.closeMarket();
    },
    center: () => view.scrollToCenter(),
    centerAll: () => {
      view.scrollToCenter();
      c.deps.trading.broadcastCentreAll();
    },
    toggleStakeMode: () => c.cycleValueMode(),
    invertOdds: () => c.deps.updateLayout({ invertOdds: !c.deps.readLayout().invertOdds }),
    openSettings: () => state().setSettingsOpen(true),
  };
}

/** Digits pick the stake at that position of the layout's list, when there is one. */
export function selectStake(c: LadderController, index: number): void {
  const stake = c.deps.readLayout().stakes[index];
  if (stake !== undefined) c.deps.book.getState().setSelectedSize(stake);
}

/** Ctrl+Shift+D or Cmd+Shift+D: the diagnostics copy, whatever the shortcut settings. */
export function isDiagnosticsCombo(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey'>): boolean {
  return (e.ctrlKey || e.metaKey) && e.shiftKey && (e.key === 'D' || e.key === 'd');
}
