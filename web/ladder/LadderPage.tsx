import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useSearchParams } from 'react-router';
import { useVirtualizer } from '@tanstack/react-virtual';
import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { useShallow } from 'zustand/react/shallow';
import { useLadderSkin } from '@app/theme';
import { latestAtFrame } from '@app/latestAtFrame';
import { useBookStore } from '@market/bookStore';
import {
  columnTemplate,
  columnsMinWidth,
  isCapturingKeys,
  layModeOf,
  useLadderHotkeys,
  useLadderLayout,
  visibleColumns,
} from './layout';
import { useBookSlice } from './grid/bookSlice';
import { ClassicLadder } from './grid/ClassicLadder';
import type { LadderView } from './grid/viewModel';
import { LadderControllerContext, usePnlFigures } from './grid/windowState';
import { buildPriceGrid } from './math/priceGrid';
import { parseLadderTitle, selectionLabelFor, shortSelectionLabel } from './math/titleLabels';
import { trendTicks } from './math/trend';
import {
  centrePrice,
  clicksByPrice,
  currentPrice,
  effectiveValueMode,
  ladderMerge,
  ladderWindow,
  ordersByPrice,
  readLadderParams,
  type LadderController,
  type LadderWindowActions,
  type LadderWindowState,
} from './window';
import { isDiagnosticsCombo, ladderHotkeyHandlers, selectStake } from './window/hotkeyActions';
import { useLadderSignal } from './openOrdersShare/signal';
import type { MergeViewState } from './merge/ladderMerge';
import type { HoveredCell } from './state/store';
import './bookStoreSetup';

/** The widest a scroll bar is taken to be when the window's minimum width is worked out. */
const MAX_SCROLLBAR_PX = 60;
const OVERSCAN_ROWS = 10;

const idleMergeView = createStore<MergeViewState>()(() => ({
  carteiraDeposito: false,
  pares: 0,
  juntando: false,
  liberandoV2: false,
  v2: null,
}));

/** The merge button's and the approval button's values. */
function useMergeView(autoMerge: boolean) {
  const part = ladderMerge();
  const m = useStore(part?.view ?? idleMergeView);
  const canEnable = m.v2 != null && !m.v2.liberada && m.v2.comoLiberar === 'botao';
  return {
    // An automatic merge takes the pairs by itself; the button shows them only while one runs.
    paresLivres: m.carteiraDeposito && (!autoMerge || m.juntando) ? m.pares : 0,
    juntando: m.juntando,
    onJuntarPares: part?.onJuntarPares,
    onLiberarV2: canEnable ? part?.onLiberarV2 : undefined,
    liberandoV2: m.liberandoV2,
  };
}

/** The values and handlers a ladder view is drawn from; the window's state only as far as the rows read it. */
function useLadderView(c: LadderController): LadderView {
  const { store, view, deps, selectors } = c;
  const s = useStore(
    view,
    useShallow((w: LadderWindowState & LadderWindowActions) => ({
      params: w.params,
      setTokenId: w.setTokenId,
      position: w.position,
      hasPosition: selectors.hasPosition(w),
      visible: selectors.visibleOrders(w),
      ghostClicks: w.ghostClicks,
      feeDescriptor: w.feeDescriptor,
      windowValueMode: w.windowValueMode,
      collapsed: w.collapsed,
      setCollapsed: w.setCollapsed,
      pinned: w.pinned,
      settingsOpen: w.settingsOpen,
      setSettingsOpen: w.setSettingsOpen,
      plantadaVelha: w.plantadaVelha,
    })),
  );
  // Only what the page hands on: a deep-level change redraws the rows it touches, not the page.
  const book = useBookSlice((b) => ({
    tickSize: b.tickSize,
    tradeHistory: b.tradeHistory,
    bestBid: b.bestBid,
    bestAsk: b.bestAsk,
    lastTradePrice: b.lastTradePrice,
    selectedSize: b.selectedSize,
    setSelectedSize: b.setSelectedSize,
    isConnected: b.isConnected,
  }));
  const { layout } = useLadderLayout();
  const { skin } = useLadderSkin();
  const { params, visible } = s;
  // The hovered cell feeds the header's figures, shown a frame later: set
  // then, so a press that comes with the pointer's move is not held up by them.
  const hoverAtFrame = useMemo(() => latestAtFrame((cell: HoveredCell | null) => store.getState().setHoveredCell(cell)), [store]);

  const pgrid = useMemo(() => buildPriceGrid(book.tickSize || 0.01, layout.groupTicks), [book.tickSize, layout.groupTicks]);
  const ladderPrices = useMemo(
    () => (layout.invertOdds ? [...pgrid.prices].reverse() : pgrid.prices),
    [pgrid, layout.invertOdds],
  );
  const cols = useMemo(() => visibleColumns(layout), [layout]);
  const grid = useMemo(() => columnTemplate(cols), [cols]);

  const parentRef = useRef<HTMLDivElement | null>(null);
  const rowVirtualizer = useVirtualizer({
    count: ladderPrices.length,
    getScrollElement: () => parentRef.current,
    estimateSize: () => skin.rowHeight,
    overscan: OVERSCAN_ROWS,
  });

  const ordersMap = useMemo(
    () => ordersByPrice(visible, params.token, params.opp, pgrid.snap),
    [visible, params.token, params.opp, pgrid],
  );
  const vooByPrice = useMemo(() => clicksByPrice(s.ghostClicks, pgrid.snap), [s.ghostClicks, pgrid]);
  const trendByPrice = useMemo(() => trendTicks(book.tradeHistory, pgrid.snap), [book.tradeHistory, pgrid]);
  const scrollToCenter = useCallback(() => {
    const b = useBookStore.getState();
    const prices = layoutPrices.current;
    if (prices.length === 0) return;
    const centre = centrePrice(b);
    let index = Math.floor(prices.length / 2);
    if (centre != null) {
      let best = Infinity;
      prices.forEach((p, i) => {
        const d = Math.abs(p - centre);
        if (d < best) {
          best = d;
          index = i;
        }
      });
    }
    virtualizerRef.current.scrollToIndex(index, { align: 'center' });
  }, []);
  const layoutPrices = useRef(ladderPrices);
  layoutPrices.current = ladderPrices;
  const virtualizerRef = useRef(rowVirtualizer);
  virtualizerRef.current = rowVirtualizer;

  // A flipped ladder centres on the next turn; a new row height re-measures first.
  const firstInvert = useRef(true);
  useEffect(() => {
    if (firstInvert.current) {
      firstInvert.current = false;
      return;
    }
    const t = setTimeout(scrollToCenter, 0);
    return () => clearTimeout(t);
  }, [layout.invertOdds, scrollToCenter]);
  const firstRowHeight = useRef(true);
  useEffect(() => {
    if (firstRowHeight.current) {
      firstRowHeight.current = false;
      return;
    }
    virtualizerRef.current.measure();
    scrollToCenter();
  }, [skin.rowHeight, scrollToCenter]);

  const valueMode = effectiveValueMode(layout, s.windowValueMode);
  const market = parseLadderTitle(params.title).market;
  const pnl = usePnlFigures(c);
  const merge = useMergeView(layout.juntarAutomatico);

  return {
    market: {
      marketTitle: params.title,
      selectionLabel: shortSelectionLabel(params.title),
      oppositeLabel: selectionLabelFor(params.oppLabel, market),
      eventId: params.ev,
      tokenId: params.token,
      oppTokenId: params.opp,
      bestBid: book.bestBid,
      bestAsk: book.bestAsk,
      currentPrice: currentPrice(book),
      isConnected: book.isConnected,
      grafico: params.token && params.cond ? { token: params.token, oposto: params.opp, cond: params.cond } : null,
    },
    grid: {
      ladderPrices,
      pgrid,
      cols,
      grid,
      parentRef,
      rowVirtualizer,
      ordersByPrice: ordersMap,
      vooByPrice,
      trendByPrice,
      swapDepth: layout.swapDepth,
      titulos: {
        ultimaOdd: layout.tituloUltimaOdd,
        volumeTotal: layout.tituloVolumeTotal,
        pesoDinheiro: layout.tituloPesoDinheiro,
      },
    },
    position: {
      position: s.position,
      hasPosition: s.hasPosition,
      realizedPnl: pnl.realizedPnl,
      pnlConhecido: pnl.pnlConhecido,
      showFees: layout.showFees,
      feeSchedule: s.feeDescriptor,
    },
    orders: {
      stakeMode: valueMode !== 'cotas',
      layMode: layModeOf(valueMode),
      stakeSizes: layout.stakes,
      selectedSize: book.selectedSize,
    },
    actions: {
      handleTrade: c.handleTrade,
      cancelOrdersAt: deps.trading.cancelOrdersAt,
      cancelOrder: deps.trading.cancelOrder,
      closeAtPrice: deps.trading.closeAtPrice,
      closeMarket: deps.trading.closeMarket,
      scrollToCenter,
      copyDiagnostics: () =>
        c.copyDiagnostics({
          tick: book.tickSize,
          linhas: ladderPrices.length,
          agrupado: pgrid.prices.some((p) => pgrid.span(p) > 1),
        }),
      onSetValueMode: c.onSetValueMode,
      setSelectedSize: book.setSelectedSize,
      setTokenId: s.setTokenId,
      toggleConnection: c.toggleConnection,
      onToggleSound: c.onToggleSound,
      onReconhecerPlantada: c.onReconhecerPlantada,
      onHoverCell: (side, price) => hoverAtFrame({ side, price }),
      onLeaveCell: () => hoverAtFrame(null),
    },
    merge,
    window: {
      isPopup: params.popup,
      collapsed: s.collapsed,
      setCollapsed: s.setCollapsed,
      pinned: s.pinned,
      onTogglePinned: () => {
        const on = !store.getState().pinned;
        store.getState().setPinned(on);
        deps.pinWindow(on);
        deps.savePinned(on);
      },
      settingsOpen: s.settingsOpen,
      setSettingsOpen: s.setSettingsOpen,
      soundOn: layout.sound,
      plantadaVelha: s.plantadaVelha,
    },
  };
}

/** One ladder window ("/ladder" with its query). */
export function LadderPage() {
  const [search] = useSearchParams();
  const params = useMemo(() => readLadderParams(search), [search]);
  const [c] = useState(() => ladderWindow(params));

  // The address is the window's pair; a change of it (or of the token in place) resets the market.
  useEffect(() => {
    c.store.getState().setParams(params);
  }, [c, params]);

  useEffect(() => {
    c.start();
    return () => c.stop();
  }, [c]);

  const view = useLadderView(c);

  // Popup window: the minimum width follows the columns, the size is kept, a stored pin applies.
  const { isPopup } = view.window;
  const { cols, parentRef } = view.grid;
  useEffect(() => {
    if (!isPopup) return;
    const el = parentRef.current;
    const bar = el ? Math.min(MAX_SCROLLBAR_PX, Math.max(0, window.innerWidth - el.clientWidth)) : 0;
    c.deps.setWindowMinWidth(columnsMinWidth(cols) + bar);
  }, [c, isPopup, cols, parentRef]);
  useEffect(() => (isPopup ? c.deps.persistWindowSize() : undefined), [c, isPopup]);
  useEffect(() => {
    if (!isPopup || !c.deps.readPinned()) return;
    c.store.getState().setPinned(true);
    c.deps.pinWindow(true);
  }, [c, isPopup]);

  const handlers = useMemo(
    () => ladderHotkeyHandlers(c, { scrollToCenter: view.actions.scrollToCenter }),
    [c, view.actions.scrollToCenter],
  );
  useLadderHotkeys(handlers, { suspended: view.window.settingsOpen, onSelectStake: (i) => selectStake(c, i) });
  // Any ladder's "centre all", this one's included.
  useLadderSignal('centerAll', view.actions.scrollToCenter);

  // The diagnostics copy works with the settings open and the shortcuts off.
  const copy = useRef(view.actions.copyDiagnostics);
  copy.current = view.actions.copyDiagnostics;
  useEffect(() => {
    const onKeyDown = (e: KeyboardEvent) => {
      if (isCapturingKeys() || !isDiagnosticsCombo(e)) return;
      e.preventDefault();
      void copy.current();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);

  return (
    <LadderControllerContext.Provider value={c}>
      <ClassicLadder view={view} />
    </LadderControllerContext.Provider>
  );
}
