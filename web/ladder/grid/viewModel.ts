/**
 * What a ladder window's view is drawn from, by group. The page builds these
 * from the window's store, the book and the layout; the view's parts read
 * them and call its handlers. The header, the orders panel and the badges
 * read their own slice of the window's store (`windowState.ts`), so a change
 * there redraws them, not the page.
 */
import type { RefObject } from 'react';
import type { Virtualizer } from '@tanstack/react-virtual';
import type { ColumnId } from '../layout/columns';
import type { PriceGrid } from '../math/priceGrid';
import type { LadderSide, ValueMode } from '../math/projection';
import type { FeeDescriptor, LadderPosition } from '../math/records';
import type { TrendMark } from '../math/trend';
import type { RowClicks, RowOrders } from '../state/derived';
import type { LiveTitles } from './LadderColumnHeader';

/** The window's market and its book's top. */
export interface LadderMarketView {
  marketTitle: string;
  selectionLabel: string;
  oppositeLabel: string;
  eventId: string;
  tokenId: string;
  oppTokenId: string;
  bestBid: number;
  bestAsk: number;
  currentPrice: number | null;
  isConnected: boolean;
  /** The price chart's market, when the address names one. */
  grafico: { token: string; oposto: string; cond: string } | null;
}

/** The rows: prices, columns, the virtual list and what each row looks up by price. */
export interface LadderGridView {
  ladderPrices: readonly number[];
  pgrid: PriceGrid;
  cols: readonly ColumnId[];
  grid: string;
  parentRef: RefObject<HTMLDivElement | null>;
  rowVirtualizer: Virtualizer<HTMLDivElement, Element>;
  ordersByPrice: ReadonlyMap<number, RowOrders>;
  vooByPrice: ReadonlyMap<number, RowClicks>;
  trendByPrice: ReadonlyMap<number, readonly TrendMark[]>;
  swapDepth: boolean;
  titulos: LiveTitles;
}

/** The held position as the rows price it. */
export interface LadderPositionView {
  position: LadderPosition | null;
  hasPosition: boolean;
  realizedPnl: number;
  pnlConhecido: boolean;
  showFees: boolean;
  feeSchedule: FeeDescriptor | null;
}

/** The stake and how clicks read it. */
export interface LadderOrdersView {
  stakeMode: boolean;
  layMode: 'stake' | 'liability';
  stakeSizes: readonly number[];
  selectedSize: number;
}

/** What the trader's clicks and keys do. */
export interface LadderActionsView {
  handleTrade(side: LadderSide, price: number): void;
  cancelOrdersAt(price: number): void;
  cancelOrder(id: string): void;
  closeAtPrice(price: number): void;
  closeMarket(): void;
  scrollToCenter(): void;
  copyDiagnostics(): Promise<void>;
  onSetValueMode(mode: ValueMode): void;
  setSelectedSize(size: number): void;
  setTokenId(token: string): void;
  toggleConnection(): void;
  onToggleSound(): void;
  onReconhecerPlantada(): void;
  onHoverCell(side: LadderSide, price: number): void;
  onLeaveCell(): void;
}

/** The merge button's and the approval button's values. */
export interface LadderMergeView {
  paresLivres: number;
  juntando: boolean;
  onJuntarPares?: () => void;
  onLiberarV2?: () => void;
  liberandoV2: boolean;
}

/** The window itself: popup or not, folded, pinned, its dialogs and alerts. */
export interface LadderWindowView {
  isPopup: boolean;
  collapsed: boolean;
  setCollapsed(on: boolean): void;
  pinned: boolean;
  onTogglePinned(): void;
  settingsOpen: boolean;
  setSettingsOpen(open: boolean): void;
  soundOn: boolean;
  plantadaVelha: boolean;
}

export interface LadderView {
  market: LadderMarketView;
  grid: LadderGridView;
  position: LadderPositionView;
  orders: LadderOrdersView;
  actions: LadderActionsView;
  merge: LadderMergeView;
  window: LadderWindowView;
}
