/** The strips above the rows: the title bar's buttons, the token box (a window that is not a popup), the status and tools strip, the stakes. */
import { useTexts } from '@app/texts';
import { setCollapsed as collapseWindow } from '@app/windows';
import { ChartIcon, ChevronIcon, CopyIcon, GearIcon, PinIcon, PlayIcon, SpeakerIcon, StopIcon } from './icons';
import { StatusBadges } from './Badges';
import type { LadderView } from './viewModel';
import { useWindowSlice } from './windowState';

export function TitleButtons({ view }: { view: LadderView }) {
  const t = useTexts().ladder;
  const { collapsed, setCollapsed, pinned, onTogglePinned } = view.window;
  const toggleCollapsed = () => {
    const next = !collapsed;
    setCollapsed(next);
    void collapseWindow(next, view.market.marketTitle);
  };
  return (
    <>
      <button
        type="button"
        className="gt-winbtn"
        data-btn="collapse"
        title={collapsed ? t.expandir : t.colapsar}
        aria-label={collapsed ? t.expandir : t.colapsar}
        onClick={toggleCollapsed}
      >
        <ChevronIcon up={!collapsed} />
      </button>
      <button
        type="button"
        className="gt-winbtn"
        data-btn="pin"
        data-on={pinned ? '1' : undefined}
        title={pinned ? t.desafixar : t.fixar}
        aria-label={pinned ? t.desafixar : t.fixar}
        onClick={onTogglePinned}
      >
        <PinIcon />
      </button>
    </>
  );
}

/** The token box and the connect button of a window that is not a popup. */
export function TokenStrip({ view }: { view: LadderView }) {
  const t = useTexts().ladder;
  const { isConnected, tokenId } = view.market;
  const { setTokenId, toggleConnection } = view.actions;
  return (
    <div className="gt-bar-strip">
      <input
        className="gt-input w-full font-mono"
        placeholder={t.tokenId}
        disabled={isConnected}
        value={tokenId}
        onChange={(e) => setTokenId(e.target.value)}
      />
      {isConnected ? (
        <button type="button" className="gt-btn gt-btn--danger" onClick={toggleConnection}>
          <StopIcon /> {t.parar}
        </button>
      ) : (
        <button type="button" className="gt-btn gt-btn--go" onClick={toggleConnection}>
          <PlayIcon /> {t.conectar}
        </button>
      )}
    </div>
  );
}

/** The badges and the window's tools. */
export function StatusStrip({ view, chartOn, onToggleChart }: { view: LadderView; chartOn: boolean; onToggleChart(): void }) {
  const t = useTexts().ladder;
  const hasPosition = useWindowSlice((s, c) => c.selectors.hasPosition(s));
  const { actions } = view;
  const { soundOn } = view.window;
  return (
    <div className="gt-bar-strip" data-strip="status">
      <StatusBadges />
      <div className="gt-bar-tools">
        {hasPosition && (
          <button type="button" className="gt-btn gt-btn--hedge" title={t.fecharMercado} onClick={actions.closeMarket}>
            {t.fechar}
          </button>
        )}
        <button
          type="button"
          className="gt-btn"
          data-btn="copy"
          title={t.copiarDiagnostico}
          aria-label={t.copiarDiagnostico}
          onClick={() => void actions.copyDiagnostics()}
        >
          <CopyIcon />
        </button>
        {view.market.grafico && (
          <button
            type="button"
            className="gt-btn"
            data-btn="chart"
            data-on={chartOn ? '1' : undefined}
            title={chartOn ? t.graficoFechar : t.graficoAbrir}
            aria-label={chartOn ? t.graficoFechar : t.graficoAbrir}
            onClick={onToggleChart}
          >
            <ChartIcon />
          </button>
        )}
        <button
          type="button"
          className="gt-btn"
          data-btn="sound"
          data-on={soundOn ? '1' : undefined}
          title={soundOn ? t.somLigado : t.somDesligado}
          aria-label={soundOn ? t.somLigado : t.somDesligado}
          onClick={actions.onToggleSound}
        >
          <SpeakerIcon on={soundOn} />
        </button>
        <button
          type="button"
          className="gt-btn"
          data-btn="settings"
          title={t.configuracoes}
          aria-label={t.configuracoes}
          onClick={() => view.window.setSettingsOpen(true)}
        >
          <GearIcon />
        </button>
      </div>
    </div>
  );
}

/** One button per stake of the layout; the selected one is lit. */
export function StakesStrip({ view }: { view: LadderView }) {
  const { stakeSizes, selectedSize } = view.orders;
  return (
    <div className="gt-stakes">
      {stakeSizes.map((size) => (
        <button
          key={size}
          type="button"
          className="gt-btn"
          data-on={size === selectedSize ? '1' : undefined}
          onClick={() => view.actions.setSelectedSize(size)}
        >
          {size}
        </button>
      ))}
    </div>
  );
}
