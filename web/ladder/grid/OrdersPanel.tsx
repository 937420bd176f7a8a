/** The panel under the rows: the window's unmatched orders and its fills, with the splitter that sizes it. */
import { useCallback } from 'react';
import { formatAge, formatCompact, formatUsd } from '@app/format';
import { useTexts } from '@app/texts';
import { cn } from '@app/ui/cn';
import { useLadderLayout } from '../layout';
import { ladderOrderLists } from '../math/orderRows';
import { isLayOrder, oddOf } from '../math/sides';
import { fillValue } from '../positions/pnlFigures';
import { newEntryIds } from '../state/ownOrders';
import { CrossIcon } from './icons';
import { mergeSession, usePanelDrag, type SessionPanels } from './panels';
import type { LadderView } from './viewModel';
import { useWindowSlice } from './windowState';

export function OrdersPanel({
  view,
  panels,
  setPanels,
}: {
  view: LadderView;
  panels: SessionPanels;
  setPanels(p: Partial<SessionPanels>): void;
}) {
  const t = useTexts().ladder;
  const { showFees } = useLadderLayout().layout;
  const { visible, position, newEntries, myFills, fd } = useWindowSlice((s, c) => ({
    visible: c.selectors.visibleOrders(s),
    position: s.position,
    newEntries: newEntryIds(s),
    myFills: s.fills,
    fd: s.feeDescriptor,
  }));
  const { tokenId, oppTokenId } = view.market;
  const { stakeMode } = view.orders;
  const lists = ladderOrderLists(visible, position, tokenId, oppTokenId, newEntries);
  const setHeight = useCallback((h: number) => setPanels({ ordersHeight: h }), [setPanels]);
  const startDrag = usePanelDrag('ordersHeight', panels.ordersHeight, setHeight);
  const open = panels.ordersVisible;
  const fills = [...myFills].sort((a, b) => b.time - a.time);
  const now = Date.now() / 1000;
  const toggle = () => {
    setPanels({ ordersVisible: !open });
    mergeSession({ ordersVisible: !open });
  };
  return (
    <div className="shrink-0 border-t border-[var(--gt-grid)]" data-panel="orders">
      <div
        className={cn('gt-panel-hdr', open && 'gt-splitter')}
        onMouseDown={(e) => {
          if (open && !(e.target as HTMLElement).closest('button')) startDrag(e);
        }}
      >
        <span className="min-w-0 truncate">{t.rodape.resumo(lists.unmatched.length, fills.length)}</span>
        <button
          type="button"
          className="gt-btn"
          style={{ height: 13, fontSize: 10 }}
          title={open ? t.rodape.ocultarPainel : t.rodape.mostrarPainel}
          onClick={toggle}
        >
          {open ? t.rodape.ocultar : t.rodape.mostrar}
        </button>
      </div>
      {open && (
        <div className="flex" style={{ height: panels.ordersHeight }}>
          <div className="gt-panel-body gt-scroll min-w-0 flex-1 basis-0 border-r border-[var(--gt-grid)]">
            <div className="gt-panel-hdr" title={t.unmatched}>
              {t.rodape.naoCorrespondidas(lists.unmatched.length)}
            </div>
            {lists.unmatched.length === 0 ? (
              <div className="gt-empty">{t.nenhuma}</div>
            ) : (
              lists.unmatched.map((o) => (
                <div key={o.id} className="gt-listrow" data-order={o.id}>
                  <span className="gt-tag" data-kind={o.isLay ? 'lay' : 'back'}>
                    {o.isLay ? 'LAY' : 'BACK'}
                  </span>
                  <b>{o.odd.toFixed(2)}</b>
                  <span>{stakeMode ? formatUsd(o.value) : formatCompact(o.remaining)}</span>
                  {o.entradaNova && (
                    <span className="gt-tag" data-kind="entrada" title={t.avisos.entradaNovaTagAjuda}>
                      {t.avisos.entradaNovaTag}
                    </span>
                  )}
                  <button
                    type="button"
                    className="gt-btn gt-btn--danger ml-auto"
                    style={{ height: 12 }}
                    title={t.cancelarEsta}
                    aria-label={t.cancelarEsta}
                    onClick={() => view.actions.cancelOrder(o.id)}
                  >
                    <CrossIcon />
                  </button>
                </div>
              ))
            )}
          </div>
          <div className="gt-panel-body gt-scroll min-w-0 flex-1 basis-0">
            <div className="gt-panel-hdr" title={t.matched}>
              {t.rodape.correspondidas(fills.length)}
            </div>
            {fills.length === 0 ? (
              <div className="gt-empty">{t.nenhuma}</div>
            ) : (
              fills.map((f, i) => {
                const opp = f.asset !== tokenId && f.asset === oppTokenId;
                const lay = isLayOrder(f.side, opp);
                const odd = oddOf(f.price, opp);
                return (
                  <div key={f.hash ?? `${f.time}-${i}`} className="gt-listrow">
                    <span className="gt-tag" data-kind={lay ? 'lay' : 'back'}>
                      {lay ? 'LAY' : 'BACK'}
                    </span>
                    <b>{odd > 0 ? odd.toFixed(2) : '—'}</b>
                    <span>{stakeMode ? formatUsd(fillValue(f, showFees, fd)) : formatCompact(f.size)}</span>
                    <span className="ml-auto text-[10px] text-[var(--gt-ink-faint)]">{formatAge(f.time, now)}</span>
                  </div>
                );
              })
            )}
          </div>
        </div>
      )}
    </div>
  );
}
