/**
 * One window's state: everything it knows about the trader's orders, fills
 * and position in its market pair. A vanilla zustand store, so timers and
 * socket callbacks read and change it without React. The registries inside
 * are the window's own mutable records; a change to them bumps `revision`
 * so selectors recompute.
 */
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { DiagTag } from '@app/diag';
import { cutId } from '@app/diag';
import type { ValueMode } from '@ladder/math/projection';
import type { FeeDescriptor, Fill, FillSeenEntry, LadderPosition, OpenOrderRow, PositionHold } from '@ladder/math/records';
import { toNumber } from '@ladder/math/numbers';
import { noBookedFills, type BookedFills } from '@ladder/math/booked';
import { realizedReadingFilter, type RealizedReadingFilter } from '@ladder/math/realizedFilter';
import { shownPosition, shownPositionChanged } from './derived';
import {
  claim,
  count,
  countedOf,
  emptyOwnOrders,
  failedLedger,
  isClaimed,
  isDead,
  isMine,
  markDead,
  matchedByTradesOf,
  patch,
  tieUnansweredBuy,
  type OwnOrders,
} from './ownOrders';
import type { GhostClick, LadderParams, PushConfirmedRegistry, StaleOrderTracker, UserChannelStatus } from './records';
import { sentAwaitingAnswer } from './sentOrders';
import { emptyPushRegistry, emptyStaleTracker, forgetPushConfirmed } from './registries';
import './diagTags';

/** Failed trade quantities per order, and the trade and order pairs already recorded. */
export interface FailedTradeLedger {
  porOrdem: Map<string, number>;
  vistos: Set<string>;
}

/** A market's last known position and realized figure, as the window's cache gives it. */
export interface PnlCacheEntry {
  position: LadderPosition | null;
  realized: number;
  approx: boolean;
}

export interface HoveredCell {
  side: 'back' | 'lay';
  price: number;
}

export interface LadderWindowState {
  params: LadderParams;
  collapsed: boolean;
  pinned: boolean;
  settingsOpen: boolean;
  hoveredCell: HoveredCell | null;
  windowValueMode: ValueMode | null;

  funder: string | null;
  feeDescriptor: FeeDescriptor | null;

  serverOrders: OpenOrderRow[];
  serverOrdersSeq: number;
  /** Everything the window knows of each of the trader's orders; read and changed only through ./ownOrders. */
  ownOrders: OwnOrders;
  push: PushConfirmedRegistry;
  ghostClicks: GhostClick[];

  position: LadderPosition | null;
  realized: number;
  approx: boolean;
  pnlKnown: boolean;
  fills: Fill[];
  localFills: { id: string; fill: Fill }[];
  fillsSeen: Map<string, FillSeenEntry>;
  hold: PositionHold | null;
  /** Per side, the fills booked since the reading that last set it. */
  booked: BookedFills;
  lastServerApplication: number;
  localAverage: { prim: boolean; opp: boolean };
  lastLocalFill: number;
  realizedFilter: RealizedReadingFilter;
  serverTakerFills: Fill[] | null;
  feeCoverage: 'undecided' | boolean;

  userWsStatus: UserChannelStatus;
  stale: StaleOrderTracker;
  plantadaVelha: boolean;
  closeArmedAt: number | null;

  /** Bumped whenever a registry held by reference changes. */
  revision: number;
}

export interface LadderWindowActions {
  /** The window's address changed (or the token was replaced in place). */
  setParams(params: LadderParams): void;
  setTokenId(token: string): void;
  /** A new market pair: forget every order, fill and registry of the old one; seed from the P&L cache. */
  resetForMarket(cache: PnlCacheEntry | null): void;
  markDead(id: string): void;
  /**
   * Books an order this window did not place at what it had already matched,
   * so later events of it count only new shares. Decided before the id joins
   * the window's order ids, which it then does; counted never goes down.
   * One this window sent and has no answer for yet is its own, and only joins.
   */
  seedUnplacedOrder(order: Pick<OpenOrderRow, 'id' | 'size_matched'> & Partial<OpenOrderRow>): void;
  isMyOrder(id: string): boolean;
  setPosition(position: LadderPosition | null): void;
  setFunder(funder: string | null): void;
  setFeeDescriptor(fd: FeeDescriptor | null): void;
  setSettingsOpen(open: boolean): void;
  setCollapsed(collapsed: boolean): void;
  setPinned(pinned: boolean): void;
  setHoveredCell(cell: HoveredCell | null): void;
  setWindowValueMode(mode: ValueMode | null): void;
  setPlantadaVelha(on: boolean): void;
  setFillsSeen(map: Map<string, FillSeenEntry>): void;
  /** A registry held by reference was changed in place. */
  touch(): void;
}

export type LadderWindowStore = StoreApi<LadderWindowState & LadderWindowActions>;

export interface LadderStoreDeps {
  logDiag(tag: DiagTag, data?: unknown): void;
  /** What an order matched less the failed trades recorded for it. */
  matchedNetOfFailed(ledger: FailedTradeLedger, orderId: string, matched: number): number;
}

const EMPTY_PARAMS: LadderParams = { token: '', title: '', popup: false, opp: '', oppLabel: '', cond: '', ev: '' };

function marketRecords() {
  return {
    funder: null,
    ownOrders: emptyOwnOrders(),
    push: emptyPushRegistry(),
    stale: emptyStaleTracker(),
    hold: null,
    booked: noBookedFills(),
    serverTakerFills: null,
    realizedFilter: realizedReadingFilter(),
    plantadaVelha: false,
  };
}

export function createLadderWindowStore(deps: LadderStoreDeps, params: LadderParams = EMPTY_PARAMS): LadderWindowStore {
  return createStore<LadderWindowState & LadderWindowActions>()((set, get) => ({
    params,
    collapsed: false,
    pinned: false,
    settingsOpen: false,
    hoveredCell: null,
    windowValueMode: null,
    feeDescriptor: null,
    serverOrders: [],
    serverOrdersSeq: 0,
    ghostClicks: [],
    position: null,
    realized: 0,
    approx: false,
    pnlKnown: false,
    fills: [],
    localFills: [],
    fillsSeen: new Map(),
    lastServerApplication: 0,
    localAverage: { prim: false, opp: false },
    lastLocalFill: 0,
    feeCoverage: 'undecided',
    userWsStatus: 'offline',
    closeArmedAt: null,
    revision: 0,
    ...marketRecords(),

    setParams: (next) => {
      const cur = get().params;
      const same = (Object.keys(next) as (keyof LadderParams)[]).every((k) => cur[k] === next[k]);
      if (!same) set({ params: { ...next } });
    },
    setTokenId: (token) => get().setParams({ ...get().params, token: token.trim() }),
    resetForMarket: (cache) => {
      set({
        ...marketRecords(),
        position: cache?.position ?? null,
        realized: cache?.realized ?? 0,
        approx: cache?.approx ?? false,
        pnlKnown: cache != null,
        revision: get().revision + 1,
      });
    },
    markDead: (id) => {
      const s = get();
      if (isDead(s, id)) return;
      forgetPushConfirmed(s.push, id);
      set({ ownOrders: markDead(s.ownOrders, id), revision: s.revision + 1 });
      deps.logDiag('ordem.morta', { id: cutId(id) });
    },
    isMyOrder: (id) => isMine(get(), id),
    seedUnplacedOrder: (order) => {
      const id = String(order.id ?? '');
      if (id === '') return;
      const s = get();
      const mine = isMine(s, id);
      const claimed = isClaimed(s, id) ? s.ownOrders : claim(s.ownOrders, id);
      if (mine) {
        if (claimed !== s.ownOrders) set({ ownOrders: claimed });
        return;
      }
      // An order of this window whose answer has not come (its buy in flight now tied to it, or a sale
      // not yet answered) counts from its events, as one it placed: it is not seeded at what it matched.
      const tied = tieUnansweredBuy(claimed, { ...order, id });
      if (tied !== claimed || sentAwaitingAnswer(s, order)) {
        set({ ownOrders: tied });
        return;
      }
      const matched = toNumber(order.size_matched ?? 0);
      const net = Number.isFinite(matched) ? Math.max(0, deps.matchedNetOfFailed(failedLedger(s), id, matched)) : 0;
      const counted = count(claimed, id, Math.max(countedOf(s, id), net));
      set({ ownOrders: patch(counted, id, { matchedByTrades: Math.max(matchedByTradesOf(s, id), net) }) });
    },
    setPosition: (position) => {
      const before = shownPosition(get().position);
      const after = shownPosition(position);
      set({ position });
      if (shownPositionChanged(before, after)) deps.logDiag('posicao.exibida', { de: before, para: after });
    },
    setFunder: (funder) => set({ funder }),
    setFeeDescriptor: (feeDescriptor) => set({ feeDescriptor }),
    setSettingsOpen: (settingsOpen) => set({ settingsOpen }),
    setCollapsed: (collapsed) => set({ collapsed }),
    setPinned: (pinned) => set({ pinned }),
    setHoveredCell: (hoveredCell) => set({ hoveredCell }),
    setWindowValueMode: (windowValueMode) => set({ windowValueMode }),
    setPlantadaVelha: (on) => {
      if (get().plantadaVelha !== on) set({ plantadaVelha: on });
    },
    setFillsSeen: (fillsSeen) => set({ fillsSeen }),
    touch: () => set({ revision: get().revision + 1 }),
  }));
}
