/**
 * What the markets page hands its view, in groups: the event list, its
 * filters, the trader's account, the tree's helpers, open orders and
 * positions. The page's hook fills it from the controller; the tree (or a
 * test's own view) only reads it.
 */
import type { CatalogueEvent } from '../catalogue';
import type { TimeFilter, TimeFilterGroup } from '../timeStatus';
import type { getLeague, getSportEmoji, getSportType } from '../tree/sports';
import type { MarketsController, MarketsState } from './controller';
import type { Category } from './filters';

/** The events shown and their loading. */
export interface MarketsListView {
  loading: boolean;
  carregandoMais: boolean;
  reloadEvents: () => Promise<void>;
  events: CatalogueEvent[];
}

/** The category, the search and the time filter. */
export interface MarketsFilterView {
  category: Category;
  setCategory: (c: Category) => void;
  categories: { id: Category; label: string }[];
  search: string;
  setSearch: (s: string) => void;
  statusFilter: TimeFilter;
  setStatusFilter: (f: TimeFilter) => void;
  statusGroups: TimeFilterGroup[];
}

/** The trader's account in the header and the footer. */
export interface MarketsAccountView {
  walletBalance: string | null;
  userEmail: string;
  navigate: (path: string) => void;
  handleLogout: () => Promise<void>;
}

/** What the tree's rows ask of the catalogue, and the click that opens a ladder. */
export interface MarketsTreeView {
  getLeague: typeof getLeague;
  getSportEmoji: typeof getSportEmoji;
  getSportType: typeof getSportType;
  getLogicals: MarketsController['getLogicals'];
  completarEventos: MarketsController['completeSummaries'];
  estadoDosResumos: MarketsState['summaryStates'];
  getTimeStatus: MarketsController['getTimeStatus'];
  openSelection: MarketsController['openSelection'];
}

/** The open-orders panel. */
export interface MarketsOrdersView {
  openOrders: MarketsState['openOrders'];
  loadingOrders: boolean;
  fetchOpenOrders: () => Promise<void>;
  cancelOrder: (orderId: string) => Promise<void>;
}

/** The positions panel. */
export interface MarketsPositionsView {
  positions: MarketsState['positions'];
  loadingPositions: boolean;
  fetchPositions: () => Promise<void>;
  openPosition: MarketsController['openPosition'];
}

/** Everything the view is handed. */
export interface MarketsViewProps
  extends MarketsListView, MarketsFilterView, MarketsAccountView, MarketsTreeView, MarketsOrdersView, MarketsPositionsView {}
