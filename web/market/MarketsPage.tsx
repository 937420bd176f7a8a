/** The markets page ("/markets"): its controller, wired to the window's services, drawn by the markets tree. */
import { useEffect, useMemo, useState, type ComponentType } from 'react';
import { useNavigate } from 'react-router';
import { useStore } from 'zustand';
import { assignServer } from '@app/serverAssignment';
import { refreshDataRoute } from '@app/dataRoute';
import { toast } from '@app/toast';
import { openLadderTarget } from '@app/windows';
import { useTexts } from '@app/texts';
import { cancelRequest } from '@account/orderRequests';
import { clearSigningKey, getL2Creds, hasL2Creds, hasSigningKey } from '@account/vault';
import { gammaGet, loadCentralCatalogue } from './catalogue';
import { statusGroups } from './timeStatus';
import { MarketsController, type MarketsDeps, type MarketsTrading } from './page/controller';
import { CATEGORIES } from './page/filters';
import { livePriceStore } from './page/livePrices';
import { getLeague, getSportEmoji, getSportType } from './tree/sports';
import type { MarketsViewProps } from './page/viewProps';
import { MarketsTree } from './tree/MarketsTree';

export type { MarketsTrading } from './page/controller';
export type { MarketsViewProps } from './page/viewProps';

/** The window's own services; tests replace any of them. */
export function windowMarketsDeps(trading: MarketsTrading, overrides: Partial<MarketsDeps> = {}): MarketsDeps {
  return {
    trading,
    vault: { hasSigningKey, hasL2Creds, getL2Creds, clearSigningKey },
    cancelRequest,
    assignServer,
    refreshDataRoute,
    loadFeed: (onPart) => loadCentralCatalogue((events) => onPart(events)),
    gammaGet,
    openLadder: (target) => openLadderTarget(target),
    toast,
    openSocket: (url) => new WebSocket(url),
    now: Date.now,
    nextFrame: (run) => {
      const id = requestAnimationFrame(run);
      return () => cancelAnimationFrame(id);
    },
    setPrice: (tokenId, price) => livePriceStore.getState().setPrice(tokenId, price),
    resetPrices: () => livePriceStore.getState().reset(),
    ...overrides,
  };
}

/** The controller for one mounted page; a strict-mode remount keeps the same one running. */
export function useMarketsPage(deps: MarketsDeps): MarketsViewProps {
  const [controller] = useState(() => new MarketsController(deps));
  useEffect(() => {
    controller.start();
    return () => controller.release();
  }, [controller]);
  const s = useStore(controller.store);
  const navigate = useNavigate();
  const texts = useTexts();
  const categories = useMemo(() => CATEGORIES.map((id) => ({ id, label: texts.categorias[id] })), [texts]);
  const groups = useMemo(() => statusGroups(texts), [texts]);
  return {
    loading: s.loading,
    carregandoMais: s.carregandoMais,
    reloadEvents: controller.loadEventList,
    events: s.shownEvents,
    category: s.category,
    setCategory: controller.setCategory,
    categories,
    search: s.search,
    setSearch: controller.setSearch,
    statusFilter: s.timeFilter,
    setStatusFilter: controller.setStatusFilter,
    statusGroups: groups,
    walletBalance: s.balance,
    userEmail: s.userLabel,
    navigate: (path) => void navigate(path),
    handleLogout: () => controller.handleLogout((path) => void navigate(path)),
    getLeague,
    getSportEmoji,
    getSportType,
    getLogicals: controller.getLogicals,
    completarEventos: controller.completeSummaries,
    estadoDosResumos: s.summaryStates,
    getTimeStatus: controller.getTimeStatus,
    openSelection: controller.openSelection,
    openOrders: s.openOrders,
    loadingOrders: s.loadingOrders,
    fetchOpenOrders: controller.fetchOpenOrders,
    cancelOrder: controller.cancelOrder,
    positions: s.positions,
    loadingPositions: s.loadingPositions,
    fetchPositions: controller.fetchPositions,
    openPosition: controller.openPosition,
  };
}

export interface MarketsPageProps {
  trading: MarketsTrading;
  /** Replaced services, for tests. */
  deps?: Partial<MarketsDeps>;
  /** The view; the markets tree unless a test draws its own. */
  view?: ComponentType<MarketsViewProps>;
}

export function MarketsPage({ trading, deps, view: View = MarketsTree }: MarketsPageProps) {
  const [all] = useState(() => windowMarketsDeps(trading, deps));
  const props = useMarketsPage(all);
  return <View {...props} />;
}
