/**
 * Everything a ladder window reaches outside its own state, as one record so
 * that tests hand in their own. `defaultLadderDeps` (in ./defaultDeps) wires
 * the real modules.
 */
import type { DiagMeta, DiagTag } from '@app/diag';
import type { Route } from '@app/dataRoute';
import type { ToastInput } from '@app/toast';
import type { LadderAvisosTexts } from '@app/texts/shape';
import type { BookState } from '@market/bookStore';
import type { LadderLayout } from '@ladder/layout';
import type { FeeDescriptor, FillSeenEntry } from '@ladder/math/records';
import type { OrderPorts } from '@ladder/send/ports';
import type { PositionReads } from '@ladder/positions/engine';
import type { PnlCacheEntry } from '@ladder/state/store';

export type LadderBookState = Pick<
  BookState,
  | 'isConnected'
  | 'bookStatus'
  | 'connect'
  | 'disconnect'
  | 'carregarVolumeHistorico'
  | 'somarVolumeOposto'
  | 'setSelectedSize'
  | 'selectedSize'
  | 'tickSize'
  | 'bids'
  | 'asks'
  | 'conferirBook'
  | 'ressincronizar'
>;

export interface LadderBook {
  getState(): LadderBookState;
  subscribe(listener: (state: LadderBookState, previous: LadderBookState) => void): () => void;
}

/** The window's trading handlers and readings; each does nothing until its own work lands. */
export interface LadderTrading {
  closeAtPrice(ladderPrice: number): void;
  closeMarket(): void;
  cancelOrdersAt(ladderPrice: number, side?: 'back' | 'lay'): void;
  cancelOrder(id: string): void;
  cancelIds(ids: readonly string[]): void;
  fetchOpenOrders(silent: boolean, maxAge?: number): void;
  refreshPositions(): void;
  requestOrdersRefresh(): void;
  /** Opens the user channel for the window's pair; the returned function closes it. */
  startUserChannel(): () => void;
  /** Tells the other ladder windows to centre themselves. */
  broadcastCentreAll(): void;
  onJuntarPares(): void;
  onLiberarV2(): void;
}

export interface FillsSeenCache {
  purgeExpired(): void;
  read(conditionId: string): Map<string, FillSeenEntry>;
  saveSoon(conditionId: string, map: ReadonlyMap<string, FillSeenEntry>): void;
  flush(): void;
}

export interface LadderDeps {
  book: LadderBook;
  bookEventCounters(): unknown;
  toast(input: ToastInput): void;
  texts(): LadderAvisosTexts;
  logDiag(tag: DiagTag, data?: unknown): void;
  setDiagLabel(label: string): void;
  copyDiagnostics(meta: DiagMeta): Promise<boolean>;
  buildTag: string;
  storageUsageKB(): number | null;
  orderRoute(): Route;
  getAppVersion(): Promise<string | null>;
  playAlertSound(): void;
  playTestSound(): void;

  readLayout(): LadderLayout;
  subscribeLayout(listener: () => void): () => void;
  updateLayout(partial: Partial<LadderLayout>): void;

  setWindowTitle(title: string): void;
  rememberLadderToken(token: string): void;
  setWindowMinWidth(width: number): void;
  /** Follows the window's size into the session for its life; returns the unsubscribe. */
  persistWindowSize(): () => void;
  pinWindow(on: boolean): void;
  readPinned(): boolean;
  savePinned(pinned: boolean): void;

  cachedMarketFee(conditionId: string): FeeDescriptor | null;
  marketFee(conditionId: string): Promise<FeeDescriptor | null>;
  nicknameOf(funder: string): Promise<string | null>;

  warmUpSigning(tokens: readonly string[]): Promise<void>;
  hasSigningKey(): Promise<boolean>;
  hasL2Creds(): Promise<boolean>;
  funderOf(): Promise<string>;
  /** The trading credentials' signature type; null when none; rejects when the vault cannot be read. */
  signatureType(): Promise<number | null>;

  readPnlCache(conditionId: string): PnlCacheEntry | null;
  writePnlCache(conditionId: string, entry: PnlCacheEntry): void;
  fillsSeen: FillsSeenCache;
  /** Listens to the opposite token's trades; the returned function closes the socket. */
  oppositeVolumeSocket(oppositeToken: string, onTrade: (price: number, size: number) => void): () => void;

  trading: LadderTrading;
  /** The order calls of order entry. */
  orders: OrderPorts;
  /** The server reads of open orders and positions. */
  positionReads: PositionReads;
}

export const idleTrading: LadderTrading = {
  closeAtPrice: () => {},
  closeMarket: () => {},
  cancelOrdersAt: () => {},
  cancelOrder: () => {},
  cancelIds: () => {},
  fetchOpenOrders: () => {},
  refreshPositions: () => {},
  requestOrdersRefresh: () => {},
  startUserChannel: () => () => {},
  broadcastCentreAll: () => {},
  onJuntarPares: () => {},
  onLiberarV2: () => {},
};

export const noFillsSeen: FillsSeenCache = {
  purgeExpired: () => {},
  read: () => new Map(),
  saveSoon: () => {},
  flush: () => {},
};
