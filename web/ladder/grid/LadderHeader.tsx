/** The selection header, from the window's own readings (position, hovered cell, realized figure, open orders). */
import type { MouseEvent as ReactMouseEvent } from 'react';
import { useTexts } from '@app/texts';
import { SelectionHeader } from '../head';
import { selectionValues } from './headerValues';
import type { LadderView } from './viewModel';
import { usePnlFigures, useWindowSlice } from './windowState';

export function LadderHeader({
  view,
  onNameContextMenu,
}: {
  view: LadderView;
  onNameContextMenu?: (e: ReactMouseEvent) => void;
}) {
  const t = useTexts().ladder;
  const { market, orders, actions, merge } = view;
  const { showFees, feeSchedule } = view.position;
  const pnl = usePnlFigures();
  const { position, hoveredCell, ordensAbertas } = useWindowSlice((s, c) => ({
    position: s.position,
    hoveredCell: s.hoveredCell,
    ordensAbertas: c.selectors.visibleOrders(s).length,
  }));
  const values = selectionValues({
    selectionLabel: market.selectionLabel,
    marketTitle: market.marketTitle,
    fallbackName: t.avisos.selecao,
    realizedPnl: pnl.realizedPnl,
    pnlConhecido: pnl.pnlConhecido,
    position,
    hoveredCell,
    selectedSize: orders.selectedSize,
    stakeMode: orders.stakeMode,
    layMode: orders.layMode,
    showFees,
    feeSchedule,
  });
  const p = values.projection;
  return (
    <SelectionHeader
      name={values.name}
      pnl={values.resultNow}
      pnlApprox={pnl.pnlApprox}
      pnlConhecido={pnl.pnlConhecido}
      ifLoses={values.resultOther}
      edge={values.floor}
      projected={p ? { ifThisWins: p.ifThisWins, ifThisLoses: p.ifThisLoses } : null}
      fee={p?.fee ?? 0}
      stake={orders.selectedSize}
      onStake={actions.setSelectedSize}
      stakeMode={orders.stakeMode}
      layMode={orders.layMode}
      onSetValueMode={actions.onSetValueMode}
      onNameContextMenu={onNameContextMenu}
      eventId={market.eventId}
      currentTokenId={market.tokenId}
      ordensAbertas={ordensAbertas}
      temPosicao={values.held}
      paresLivres={merge.paresLivres}
      juntando={merge.juntando}
      onJuntarPares={merge.onJuntarPares}
      onLiberarV2={merge.onLiberarV2}
      liberandoV2={merge.liberandoV2}
    />
  );
}
