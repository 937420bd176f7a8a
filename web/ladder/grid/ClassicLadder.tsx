import { useCallback, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { ClassicWindow } from '@app/ClassicWindow';
import { useTexts } from '@app/texts';
import { cn } from '@app/ui/cn';
import { MarketMenu } from '../head';
import { LadderSettingsDialog } from '../settings';
import { StatusBar } from '../StatusBar';
import { LadderColumnHeader } from './LadderColumnHeader';
import { LadderHeader } from './LadderHeader';
import { LadderRows, useBarLane, useScrollbarWidth } from './LadderRows';
import { OrdersPanel } from './OrdersPanel';
import { ChartPanel, mergeSession, usePanelDrag, useSessionPanels } from './panels';
import { useStableCallback } from './useStableCallback';
import type { LadderView } from './viewModel';
import { StakesStrip, StatusStrip, TitleButtons, TokenStrip } from './WindowStrips';

/** The whole view of a ladder window, drawn from the page's values and calling the page's handlers. */
export function ClassicLadder({ view }: { view: LadderView }) {
  const t = useTexts().ladder;
  const { market, grid: g, orders } = view;
  const { collapsed, isPopup } = view.window;
  const [panels, setPanels] = useSessionPanels();
  const [marketMenuOpen, setMarketMenuOpen] = useState(false);
  const openMarketMenu = market.eventId
    ? (e: ReactMouseEvent) => {
        e.preventDefault();
        setMarketMenuOpen(true);
      }
    : undefined;
  const setChartHeight = useCallback((h: number) => setPanels({ graficoHeight: h }), [setPanels]);
  const startChartDrag = usePanelDrag('graficoHeight', panels.graficoHeight, setChartHeight);
  const onCenter = useStableCallback(view.actions.scrollToCenter);

  const hasBar = g.cols.includes('bar');
  const gridBoxRef = useRef<HTMLDivElement | null>(null);
  const headerRef = useRef<HTMLDivElement | null>(null);
  const scrollbarWidth = useScrollbarWidth(g.parentRef, collapsed, hasBar);
  const lane = useBarLane(hasBar, headerRef, gridBoxRef, { cols: g.cols, grid: g.grid, collapsed });
  const overlay = hasBar && lane != null;

  const toggleChart = () => {
    const on = !panels.graficoVisivel;
    setPanels({ graficoVisivel: on });
    mergeSession({ graficoVisivel: on });
  };

  return (
    <div
      className={cn(
        'relative flex h-screen flex-col bg-[var(--gt-face)] p-[2px]',
        view.window.plantadaVelha && 'gt-alerta-plantada',
      )}
      onMouseDownCapture={() => view.actions.onReconhecerPlantada()}
      data-ladder=""
    >
      <ClassicWindow
        className="flex min-h-0 flex-1 flex-col"
        title={market.marketTitle || t.titulo}
        isPopup={isPopup}
        collapsed={collapsed}
        right={<TitleButtons view={view} />}
        onTitleContextMenu={openMarketMenu}
      >
        {marketMenuOpen && market.eventId && (
          <div className="gt-menu-anchor">
            <MarketMenu eventId={market.eventId} currentTokenId={market.tokenId} onClose={() => setMarketMenuOpen(false)} />
          </div>
        )}
        <LadderHeader view={view} onNameContextMenu={openMarketMenu} />
        {!isPopup && <TokenStrip view={view} />}
        <StatusStrip view={view} chartOn={panels.graficoVisivel} onToggleChart={toggleChart} />
        <StakesStrip view={view} />
        <LadderColumnHeader
          cols={g.cols}
          grid={g.grid}
          scrollbarWidth={overlay ? 0 : scrollbarWidth}
          onCenter={onCenter}
          rootRef={headerRef}
          titulos={g.titulos}
          stakeMode={orders.stakeMode}
          swapDepth={g.swapDepth}
          pgrid={g.pgrid}
        />
        <LadderRows view={view} boxRef={gridBoxRef} lane={overlay ? lane : null} />
        <OrdersPanel view={view} panels={panels} setPanels={setPanels} />
        {market.grafico && panels.graficoVisivel && (
          <ChartPanel
            altura={panels.graficoHeight}
            grafico={market.grafico}
            emDinheiro={orders.stakeMode}
            onIniciarArraste={startChartDrag}
          />
        )}
      </ClassicWindow>
      {!collapsed && <StatusBar />}
      <LadderSettingsDialog open={view.window.settingsOpen} onClose={() => view.window.setSettingsOpen(false)} />
    </div>
  );
}
