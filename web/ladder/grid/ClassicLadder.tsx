import { useCallback, useLayoutEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { ClassicWindow } from '@app/ClassicWindow';
import { formatAge, formatCompact, formatUsd } from '@app/format';
import { RegionBadge, exchangeInTrouble, exchangeTroubleHelp, useExchangeStatus } from '@app/health';
import { useTexts } from '@app/texts';
import { cn } from '@app/ui/cn';
import { readLadderSession, saveLadderSession, setCollapsed as collapseWindow, type LadderSession } from '@app/windows';
import { useBookStore } from '@market/bookStore';
import { PriceChart } from '@market/chart';
import type { LadderViewProps } from '../LadderPage';
import { isLayOrder, oddOf } from '../math/sides';
import { ladderOrderLists } from '../math/orderRows';
import { MarketMenu, SelectionHeader } from '../head';
import { LadderSettingsDialog } from '../settings';
import { StatusBar } from '../StatusBar';
import { ClassicLadderRow } from './ClassicLadderRow';
import { selectionValues, type SelectionValues } from './headerValues';
import { ChartIcon, ChevronIcon, CopyIcon, CrossIcon, GearIcon, PinIcon, PlayIcon, SpeakerIcon, StopIcon } from './icons';
import { LadderColumnHeader } from './LadderColumnHeader';
import { OverlayScrollbar } from './OverlayScrollbar';
import { draggedHeight, savedHeight, type PanelKey } from './panelSizes';
import { useStableCallback } from './useStableCallback';

type SessionPanels = Pick<LadderSession, 'ordersVisible' | 'ordersHeight' | 'graficoVisivel' | 'graficoHeight'>;

function mergeSession(change: Partial<LadderSession>): void {
  saveLadderSession({ ...readLadderSession(), ...change });
}

const USER_WS_COLOURS = { live: '#008000', connecting: '#d08700', offline: '#cc0000' } as const;
// Fixed wording, the same in every language.
const USER_WS_TITLES = { live: 'Ao vivo', connecting: 'Reconectando…', offline: 'Offline' } as const;

const BADGE_STYLE = {
  flexShrink: 0,
  color: '#ffffff',
  fontWeight: 700,
  padding: '0 3px',
  border: '1px solid rgb(0 0 0 / 35%)',
} as const;

/** While the exchange is reported down or unstable its badge takes the book badge's place. */
function ExchangeOrBookBadge({ bestBid, bestAsk }: { bestBid: number; bestAsk: number }) {
  const t = useTexts().corretora;
  const status = useExchangeStatus();
  if (!exchangeInTrouble(status)) return <BookBadge bestBid={bestBid} bestAsk={bestAsk} />;
  return (
    <span
      data-badge="exchange"
      data-estado={status.estado}
      title={exchangeTroubleHelp(status, t).join('\n')}
      style={{ ...BADGE_STYLE, background: status.estado === 'fora' ? '#8a1c1c' : '#7a5a12' }}
    >
      {status.estado === 'fora' ? t.fora : t.instavel}
    </span>
  );
}

/** The book badge: shown only with some book and a feed that is not off. */
function BookBadge({ bestBid, bestAsk }: { bestBid: number; bestAsk: number }) {
  const t = useTexts().ladder;
  const status = useBookStore((s) => s.bookStatus);
  const crossedAtSource = useBookStore((s) => s.cruzadoNaFonte);
  if (!(bestBid > 0 || bestAsk < 1) || status === 'offline') return null;
  let badge: { text: string; help: string; bg: string } | null = null;
  if (status === 'connecting') badge = { text: t.semBook, help: t.semBookAjuda, bg: '#7a1f1f' };
  else if (status === 'resync') badge = { text: t.ressincronizando, help: t.ressincronizandoAjuda, bg: '#7a5a12' };
  else if (status === 'live' && crossedAtSource) badge = { text: t.bookCruzado, help: t.bookCruzadoAjuda, bg: '#7a5a12' };
  if (!badge) return null;
  return (
    <span data-badge="book" title={badge.help} style={{ ...BADGE_STYLE, background: badge.bg }}>
      {badge.text}
    </span>
  );
}

/** The selection header from the page's values and the header values worked out from them. */
function Header({
  values,
  view,
  onNameContextMenu,
}: {
  values: SelectionValues;
  view: LadderViewProps;
  onNameContextMenu?: (e: ReactMouseEvent) => void;
}) {
  const p = values.projection;
  return (
    <SelectionHeader
      name={values.name}
      pnl={values.resultNow}
      pnlApprox={view.pnlApprox}
      pnlConhecido={view.pnlConhecido}
      ifLoses={values.resultOther}
      edge={values.floor}
      projected={p ? { ifThisWins: p.ifThisWins, ifThisLoses: p.ifThisLoses } : null}
      fee={p?.fee ?? 0}
      stake={view.selectedSize}
      onStake={view.setSelectedSize}
      stakeMode={view.stakeMode}
      layMode={view.layMode}
      onSetValueMode={view.onSetValueMode}
      onNameContextMenu={onNameContextMenu}
      eventId={view.eventId}
      currentTokenId={view.tokenId}
      ordensAbertas={view.openOrders.length}
      temPosicao={values.held}
      paresLivres={view.paresLivres}
      juntando={view.juntando}
      onJuntarPares={view.onJuntarPares}
      onLiberarV2={view.onLiberarV2}
      liberandoV2={view.liberandoV2}
    />
  );
}

/** The chart's header and splitter take this much of the panel; the plot gets the rest. */
const CHART_CHROME_PX = 22;

/** The price chart under the rows: a splitter on top, the chart's header drags it too. */
function ChartPanel({
  altura,
  grafico,
  emDinheiro,
  onIniciarArraste,
}: {
  altura: number;
  grafico: { token: string; oposto: string; cond: string };
  emDinheiro: boolean;
  onIniciarArraste(e: ReactMouseEvent): void;
}) {
  return (
    <div
      data-chart=""
      style={{ height: altura }}
      className="flex shrink-0 flex-col overflow-hidden border-t border-[var(--gt-grid)]"
    >
      <div className="gt-splitter h-[4px] shrink-0" onMouseDown={onIniciarArraste} />
      <PriceChart
        token={grafico.token}
        oposto={grafico.oposto}
        cond={grafico.cond}
        altura={Math.max(0, altura - CHART_CHROME_PX)}
        emDinheiro={emDinheiro}
        onIniciarArraste={onIniciarArraste}
      />
    </div>
  );
}

/** A vertical drag of a panel's top edge; the height is saved when the pointer is released. */
function usePanelDrag(key: PanelKey, height: number, setHeight: (h: number) => void) {
  const current = useRef(height);
  current.current = height;
  return useCallback(
    (e: ReactMouseEvent) => {
      if (e.button !== 0) return;
      e.preventDefault();
      const startY = e.clientY;
      const startHeight = current.current;
      let last = startHeight;
      const onMove = (ev: MouseEvent) => {
        last = draggedHeight(key, startHeight, startY, ev.clientY, window.innerHeight);
        setHeight(last);
      };
      const onUp = () => {
        window.removeEventListener('mousemove', onMove);
        window.removeEventListener('mouseup', onUp);
        const saved = savedHeight(key, last);
        setHeight(saved);
        mergeSession({ [key]: saved });
      };
      window.addEventListener('mousemove', onMove);
      window.addEventListener('mouseup', onUp);
    },
    [key, setHeight],
  );
}

function OrdersPanel({
  view,
  panels,
  setPanels,
}: {
  view: LadderViewProps;
  panels: SessionPanels;
  setPanels(p: Partial<SessionPanels>): void;
}) {
  const t = useTexts().ladder;
  const lists = ladderOrderLists(view.openOrders, view.position, view.tokenId, view.oppTokenId, view.entradaNovaIds);
  const setHeight = useCallback((h: number) => setPanels({ ordersHeight: h }), [setPanels]);
  const startDrag = usePanelDrag('ordersHeight', panels.ordersHeight, setHeight);
  const open = panels.ordersVisible;
  const fills = [...view.myFills].sort((a, b) => b.time - a.time);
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
          <div className="gt-panel-body min-w-0 flex-1 basis-0 border-r border-[var(--gt-grid)]">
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
                  <span>{view.stakeMode ? formatUsd(o.value) : formatCompact(o.remaining)}</span>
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
                    onClick={() => view.cancelOrder(o.id)}
                  >
                    <CrossIcon />
                  </button>
                </div>
              ))
            )}
          </div>
          <div className="gt-panel-body min-w-0 flex-1 basis-0">
            <div className="gt-panel-hdr" title={t.matched}>
              {t.rodape.correspondidas(fills.length)}
            </div>
            {fills.length === 0 ? (
              <div className="gt-empty">{t.nenhuma}</div>
            ) : (
              fills.map((f, i) => {
                const opp = f.asset !== view.tokenId && f.asset === view.oppTokenId;
                const lay = isLayOrder(f.side, opp);
                const odd = oddOf(f.price, opp);
                return (
                  <div key={f.hash ?? `${f.time}-${i}`} className="gt-listrow">
                    <span className="gt-tag" data-kind={lay ? 'lay' : 'back'}>
                      {lay ? 'LAY' : 'BACK'}
                    </span>
                    <b>{odd > 0 ? odd.toFixed(2) : '—'}</b>
                    <span>{view.stakeMode ? formatUsd(view.fillValue(f)) : formatCompact(f.size)}</span>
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

/** The whole view of a ladder window, drawn from the page's values and calling the page's handlers. */
export function ClassicLadder({ view }: { view: LadderViewProps }) {
  const texts = useTexts();
  const t = texts.ladder;
  const [panels, setPanelState] = useState<SessionPanels>(() => {
    const s = readLadderSession();
    return {
      ordersVisible: s.ordersVisible,
      ordersHeight: s.ordersHeight,
      graficoVisivel: s.graficoVisivel,
      graficoHeight: s.graficoHeight,
    };
  });
  const setPanels = useCallback((p: Partial<SessionPanels>) => setPanelState((old) => ({ ...old, ...p })), []);
  const [marketMenuOpen, setMarketMenuOpen] = useState(false);
  const openMarketMenu = view.eventId
    ? (e: ReactMouseEvent) => {
        e.preventDefault();
        setMarketMenuOpen(true);
      }
    : undefined;
  const setChartHeight = useCallback((h: number) => setPanels({ graficoHeight: h }), [setPanels]);
  const startChartDrag = usePanelDrag('graficoHeight', panels.graficoHeight, setChartHeight);

  // The handlers that reach the rows keep one identity for the window's life.
  const handleTrade = useStableCallback(view.handleTrade);
  const onCancel = useStableCallback(view.cancelOrdersAt);
  const onCloseAt = useStableCallback(view.closeAtPrice);
  const onCenter = useStableCallback(view.scrollToCenter);
  const onHover = useStableCallback((side: 'back' | 'lay', price: number) => view.onHoverCell({ side, price }));
  const onLeave = useStableCallback(view.onLeaveCell);

  const { parentRef, collapsed, cols, grid } = view;
  const hasBar = cols.includes('bar');
  const gridBoxRef = useRef<HTMLDivElement | null>(null);
  const headerRef = useRef<HTMLDivElement | null>(null);
  const [scrollbarWidth, setScrollbarWidth] = useState(0);
  const [lane, setLane] = useState<{ left: number; width: number } | null>(null);

  useLayoutEffect(() => {
    const el = parentRef.current;
    if (!el) return;
    const measure = () => setScrollbarWidth(Math.max(0, el.offsetWidth - el.clientWidth));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [parentRef, collapsed, hasBar]);

  useLayoutEffect(() => {
    const header = headerRef.current;
    const box = gridBoxRef.current;
    if (!hasBar || !header || !box) {
      setLane(null);
      return;
    }
    const measure = () => {
      const cell = header.querySelector<HTMLElement>('[data-col="bar"]');
      if (!cell) return;
      const a = cell.getBoundingClientRect();
      const b = box.getBoundingClientRect();
      const next = { left: Math.round(a.left - b.left), width: Math.round(a.width) };
      setLane((old) => (old && old.left === next.left && old.width === next.width ? old : next));
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(header);
    return () => observer.disconnect();
  }, [hasBar, cols, grid, collapsed]);

  const overlay = hasBar && lane != null;
  const values = selectionValues({
    selectionLabel: view.selectionLabel,
    marketTitle: view.marketTitle,
    fallbackName: t.avisos.selecao,
    realizedPnl: view.realizedPnl,
    pnlConhecido: view.pnlConhecido,
    position: view.position,
    hoveredCell: view.hoveredCell,
    selectedSize: view.selectedSize,
    stakeMode: view.stakeMode,
    layMode: view.layMode,
    showFees: view.showFees,
    feeSchedule: view.feeSchedule,
  });

  const toggleCollapsed = () => {
    const next = !collapsed;
    view.setCollapsed(next);
    void collapseWindow(next, view.marketTitle);
  };
  const toggleChart = () => {
    const on = !panels.graficoVisivel;
    setPanels({ graficoVisivel: on });
    mergeSession({ graficoVisivel: on });
  };

  const position = view.position;
  const feeSaida = view.showFees ? view.feeSchedule : null;
  const items = view.rowVirtualizer.getVirtualItems();
  const userWs = view.userWsStatus;

  const titleButtons = (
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
        data-on={view.pinned ? '1' : undefined}
        title={view.pinned ? t.desafixar : t.fixar}
        aria-label={view.pinned ? t.desafixar : t.fixar}
        onClick={view.onTogglePinned}
      >
        <PinIcon />
      </button>
    </>
  );

  return (
    <div
      className={cn('relative flex h-screen flex-col bg-[var(--gt-face)] p-[2px]', view.plantadaVelha && 'gt-alerta-plantada')}
      onMouseDownCapture={() => view.onReconhecerPlantada()}
      data-ladder=""
    >
      <ClassicWindow
        className="flex min-h-0 flex-1 flex-col"
        title={view.marketTitle || t.titulo}
        isPopup={view.isPopup}
        collapsed={collapsed}
        right={titleButtons}
        onTitleContextMenu={openMarketMenu}
      >
        {marketMenuOpen && view.eventId && (
          <div className="gt-menu-anchor">
            <MarketMenu eventId={view.eventId} currentTokenId={view.tokenId} onClose={() => setMarketMenuOpen(false)} />
          </div>
        )}
        <Header values={values} view={view} onNameContextMenu={openMarketMenu} />
        {!view.isPopup && (
          <div className="gt-bar-strip">
            <input
              className="gt-input w-full font-mono"
              placeholder={t.tokenId}
              disabled={view.isConnected}
              value={view.tokenId}
              onChange={(e) => view.setTokenId(e.target.value)}
            />
            {view.isConnected ? (
              <button type="button" className="gt-btn gt-btn--danger" onClick={view.toggleConnection}>
                <StopIcon /> {t.parar}
              </button>
            ) : (
              <button type="button" className="gt-btn gt-btn--go" onClick={view.toggleConnection}>
                <PlayIcon /> {t.conectar}
              </button>
            )}
          </div>
        )}
        <div className="gt-bar-strip" data-strip="status">
          <span
            data-user-ws={userWs}
            title={USER_WS_TITLES[userWs]}
            style={{
              width: 6,
              height: 6,
              flexShrink: 0,
              border: '1px solid rgb(0 0 0 / 35%)',
              background: USER_WS_COLOURS[userWs],
            }}
          />
          <ExchangeOrBookBadge bestBid={view.bestBid} bestAsk={view.bestAsk} />
          <RegionBadge compacto />
          <div className="gt-bar-tools">
            {view.hasPosition && (
              <button type="button" className="gt-btn gt-btn--hedge" title={t.fecharMercado} onClick={view.closeMarket}>
                {t.fechar}
              </button>
            )}
            <button
              type="button"
              className="gt-btn"
              data-btn="copy"
              title={t.copiarDiagnostico}
              aria-label={t.copiarDiagnostico}
              onClick={() => void view.copyDiagnostics()}
            >
              <CopyIcon />
            </button>
            {view.grafico && (
              <button
                type="button"
                className="gt-btn"
                data-btn="chart"
                data-on={panels.graficoVisivel ? '1' : undefined}
                title={panels.graficoVisivel ? t.graficoFechar : t.graficoAbrir}
                aria-label={panels.graficoVisivel ? t.graficoFechar : t.graficoAbrir}
                onClick={toggleChart}
              >
                <ChartIcon />
              </button>
            )}
            <button
              type="button"
              className="gt-btn"
              data-btn="sound"
              data-on={view.soundOn ? '1' : undefined}
              title={view.soundOn ? t.somLigado : t.somDesligado}
              aria-label={view.soundOn ? t.somLigado : t.somDesligado}
              onClick={view.onToggleSound}
            >
              <SpeakerIcon on={view.soundOn} />
            </button>
            <button
              type="button"
              className="gt-btn"
              data-btn="settings"
              title={t.configuracoes}
              aria-label={t.configuracoes}
              onClick={() => view.setSettingsOpen(true)}
            >
              <GearIcon />
            </button>
          </div>
        </div>
        <div className="gt-stakes">
          {view.stakeSizes.map((size) => (
            <button
              key={size}
              type="button"
              className="gt-btn"
              data-on={size === view.selectedSize ? '1' : undefined}
              onClick={() => view.setSelectedSize(size)}
            >
              {size}
            </button>
          ))}
        </div>
        <LadderColumnHeader
          cols={cols}
          grid={grid}
          scrollbarWidth={overlay ? 0 : scrollbarWidth}
          onCenter={onCenter}
          rootRef={headerRef}
          titulos={view.titulos}
          stakeMode={view.stakeMode}
          swapDepth={view.swapDepth}
          pgrid={view.pgrid}
        />
        <div ref={gridBoxRef} className="relative flex min-h-0 flex-1 flex-col">
          {overlay && <OverlayScrollbar scrollRef={parentRef} left={lane.left} width={lane.width} />}
          <div
            ref={parentRef}
            className={cn(
              'gt-scroll min-h-0 flex-1 overflow-x-hidden overflow-y-auto bg-[var(--gt-paper)]',
              overlay && 'gt-scroll--overlay',
            )}
            style={{ contain: 'strict' }}
            data-ladder-scroll=""
          >
            <div style={{ height: view.rowVirtualizer.getTotalSize(), position: 'relative' }}>
              {items.map((item) => {
                const price = view.ladderPrices[item.index];
                return (
                  <ClassicLadderRow
                    key={price}
                    price={price}
                    style={{
                      position: 'absolute',
                      top: 0,
                      left: 0,
                      right: 0,
                      height: item.size,
                      transform: `translateY(${item.start}px)`,
                    }}
                    handleTrade={handleTrade}
                    bestBid={view.bestBid}
                    bestAsk={view.bestAsk}
                    posSize={position?.size ?? 0}
                    posAvg={position?.avgPrice ?? 0}
                    oppSize={position?.oppSize ?? 0}
                    oppAvg={position?.oppAvg ?? 0}
                    realizedPnl={view.realizedPnl}
                    pnlConhecido={view.pnlConhecido}
                    feeSaida={feeSaida}
                    ordersByPrice={view.ordersByPrice}
                    vooByPrice={view.vooByPrice}
                    trendByPrice={view.trendByPrice}
                    onCancel={onCancel}
                    currentPrice={view.currentPrice}
                    onCenter={onCenter}
                    stakeMode={view.stakeMode}
                    swapDepth={view.swapDepth}
                    onCloseAt={onCloseAt}
                    onHover={onHover}
                    onLeave={onLeave}
                    cols={cols}
                    grid={grid}
                    pgrid={view.pgrid}
                  />
                );
              })}
            </div>
          </div>
        </div>
        <OrdersPanel view={view} panels={panels} setPanels={setPanels} />
        {view.grafico && panels.graficoVisivel && (
          <ChartPanel
            altura={panels.graficoHeight}
            grafico={view.grafico}
            emDinheiro={view.stakeMode}
            onIniciarArraste={startChartDrag}
          />
        )}
      </ClassicWindow>
      {!collapsed && <StatusBar />}
      <LadderSettingsDialog open={view.settingsOpen} onClose={() => view.setSettingsOpen(false)} />
    </div>
  );
}
