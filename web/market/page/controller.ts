/**
 * The markets page's controller: the event list with its loads, search,
 * summaries, filters and live prices, and the trader's wallet data. Every
 * outside call comes in through `MarketsDeps`, so tests hand their own.
 */
import { createStore, type StoreApi } from 'zustand/vanilla';
import { errorText } from '@app/guards';
import type { LadderTarget } from '@app/ladderTarget';
import type { ToastInput } from '@app/toast';
import { currentTexts } from '@app/texts';
import type { L2Creds } from '@account/vault';
import type { OrderRequest } from '@account/signingTypes';
import {
  eventToMarkets,
  tokenIdsOf,
  type CatalogueEvent,
  type CatalogueMarket,
  type CatalogueOutcome,
  type MarketItem,
  type Selection,
} from '../catalogue';
import { eventTimeStatus, type TimeFilter, type TimeStatus } from '../timeStatus';
import { EventListLoader } from './eventList';
import { changeCategory, chooseTimeFilter, filterEvents, listToFilter, type Category } from './filters';
import { LivePriceFeed } from './livePrices';
import { positionTarget, type PositionCard } from './positions';
import { CatalogueSearch, SummaryLoader, realTimers, type SummaryState, type Timers } from './search';

/** An open order as the page lists it. */
export interface MarketsOrderRow {
  id: string;
  side?: string;
  price?: number | string;
  original_size?: number | string;
  size_matched?: number | string;
}

/** What one cancellation answer says of the order. */
export interface MarketsCancelVerdict {
  ok: boolean;
  motivo: string;
}

/** The trading calls the page needs, handed in by the route table. */
export interface MarketsTrading {
  collateralBalance: () => Promise<number | null>;
  positionsOf: (wallet: string) => Promise<readonly unknown[]>;
  sharedOpenOrders: (since: number) => Promise<{ ordens: readonly MarketsOrderRow[] }>;
  relayRequest: (request: OrderRequest) => Promise<unknown>;
  nicknameOf: (address: string) => Promise<string | null>;
  centralOpenOrders: () => Promise<readonly MarketsOrderRow[]>;
  centralCancel: (orderId: string) => Promise<unknown>;
  parseCancelResponse: (orderId: string, answer: unknown) => MarketsCancelVerdict;
}

export interface MarketsVault {
  hasSigningKey: () => Promise<boolean>;
  hasL2Creds: () => Promise<boolean>;
  getL2Creds: () => Promise<L2Creds | null>;
  clearSigningKey: () => Promise<void>;
}

export interface MarketsDeps {
  trading: MarketsTrading;
  vault: MarketsVault;
  cancelRequest: (orderId: string) => Promise<OrderRequest>;
  assignServer: (wallet: string) => Promise<unknown>;
  refreshDataRoute: () => Promise<void>;
  loadFeed: (onPart: (events: CatalogueEvent[]) => void) => Promise<CatalogueOutcome>;
  gammaGet: (path: string) => Promise<unknown>;
  openLadder: (target: LadderTarget) => Promise<void> | void;
  toast: (t: ToastInput) => unknown;
  openSocket: (url: string) => WebSocket;
  now: () => number;
  nextFrame: (run: () => void) => () => void;
  timers?: Timers;
  setInterval?: (run: () => void, ms: number) => unknown;
  clearInterval?: (handle: unknown) => void;
  random?: () => number;
  /** The live-price socket's address; the exchange's market channel unless a test says otherwise. */
  liveUrl?: string;
  setPrice: (tokenId: string, price: string) => void;
  resetPrices: () => void;
}

export interface MarketsState {
  allEvents: CatalogueEvent[];
  searchResults: CatalogueEvent[];
  shownEvents: CatalogueEvent[];
  search: string;
  loading: boolean;
  carregandoMais: boolean;
  category: Category;
  timeFilter: TimeFilter;
  rememberedTimeFilter: TimeFilter | null;
  loadedSummaries: ReadonlyMap<string, CatalogueMarket[]>;
  summaryStates: ReadonlyMap<string, SummaryState>;
  walletMode: boolean;
  funder: string | null;
  userLabel: string;
  balance: string | null;
  openOrders: readonly MarketsOrderRow[];
  positions: readonly unknown[];
  loadingOrders: boolean;
  loadingPositions: boolean;
}

export const DATA_ROUTE_EVERY_MS = 300_000;
export const BALANCE_EVERY_MS = 30_000;
export const LIVE_EVENTS = 30;
const ORDERS_SLACK_MS = 2_000;

/** The user label until a wallet is known; the system's own words in every language. */
export const LOCAL_WALLET_LABEL = 'Carteira local';

export const shortAddress = (a: string) => `${a.slice(0, 6)}…${a.slice(-4)}`;

function initialState(): MarketsState {
  return {
    allEvents: [],
    searchResults: [],
    shownEvents: [],
    search: '',
    loading: true,
    carregandoMais: false,
    category: 'all',
    timeFilter: 'today',
    rememberedTimeFilter: null,
    loadedSummaries: new Map(),
    summaryStates: new Map(),
    walletMode: false,
    funder: null,
    userLabel: LOCAL_WALLET_LABEL,
    balance: null,
    openOrders: [],
    positions: [],
    loadingOrders: false,
    loadingPositions: false,
  };
}

/** The page's life: `start` and `release` pair up; a release followed at once by a start (strict mode) keeps it running. */
export class MarketsController {
  readonly store: StoreApi<MarketsState> = createStore<MarketsState>()(() => initialState());
  private readonly timers: Timers;
  private readonly loader: EventListLoader;
  private readonly searcher: CatalogueSearch;
  private readonly summaries: SummaryLoader;
  private readonly live: LivePriceFeed;
  private readonly logicals = new Map<string, { event: CatalogueEvent; count: number; items: MarketItem[] }>();
  private intervals: unknown[] = [];
  private started = false;
  private stopped = false;
  private pendingStop: unknown = null;
  private lastAssigned: string | null = null;
  private detecting = false;
  private detectAgain = false;

  constructor(private readonly deps: MarketsDeps) {
    this.timers = deps.timers ?? realTimers;
    this.loader = new EventListLoader({
      loadFeed: deps.loadFeed,
      gammaGet: deps.gammaGet,
      now: deps.now,
      nextFrame: deps.nextFrame,
      publish: (allEvents) => {
        // A refresh hands over new records of changed events: their markets are read again.
        for (const e of allEvents) if (this.logicals.get(String(e.id))?.event !== e) this.logicals.delete(String(e.id));
        this.update({ allEvents });
      },
      setFlags: (flags) => this.store.setState(flags),
      clear: () => this.update({ allEvents: [], searchResults: [] }),
    });
    this.searcher = new CatalogueSearch(deps.gammaGet, (searchResults) => this.update({ searchResults }), this.timers);
    this.summaries = new SummaryLoader(
      deps.gammaGet,
      deps.now,
      (view) => this.update({ loadedSummaries: view.loaded, summaryStates: view.states }),
      this.timers,
    );
    this.live = new LivePriceFeed({
      open: deps.openSocket,
      onPrice: deps.setPrice,
      timers: this.timers,
      setInterval: deps.setInterval,
      clearInterval: deps.clearInterval,
      random: deps.random,
      url: deps.liveUrl,
    });
  }

  get state(): MarketsState {
    return this.store.getState();
  }

  start(): void {
    if (this.pendingStop !== null) {
      this.timers.clearTimeout(this.pendingStop);
      this.pendingStop = null;
    }
    if (this.started || this.stopped) return;
    this.started = true;
    const every = this.deps.setInterval ?? ((run, ms) => setInterval(run, ms));
    void this.deps.refreshDataRoute();
    this.intervals.push(every(() => void this.deps.refreshDataRoute(), DATA_ROUTE_EVERY_MS));
    void this.fetchBalance();
    this.intervals.push(every(() => void this.fetchBalance(), BALANCE_EVERY_MS));
    void this.loadEventList();
  }

  release(): void {
    if (!this.started || this.stopped || this.pendingStop !== null) return;
    this.pendingStop = this.timers.setTimeout(() => {
      this.pendingStop = null;
      this.stop();
    }, 0);
  }

  /** Stops every timer, the socket and the loads, and empties the live prices. */
  stop(): void {
    if (this.stopped) return;
    this.stopped = true;
    const clear = this.deps.clearInterval ?? ((h) => clearInterval(h as ReturnType<typeof setInterval>));
    for (const h of this.intervals) clear(h);
    this.intervals = [];
    this.loader.stop();
    this.searcher.stop();
    this.summaries.stop();
    this.live.stop();
    this.deps.resetPrices();
  }

  /** Sets state and derives the shown list; a change of all events also looks for the wallet. */
  private update(patch: Partial<MarketsState>): void {
    if (this.stopped) return;
    const before = this.state;
    this.store.setState(patch);
    const s = this.state;
    if (
      s.allEvents !== before.allEvents ||
      s.searchResults !== before.searchResults ||
      s.loadedSummaries !== before.loadedSummaries ||
      s.category !== before.category ||
      s.timeFilter !== before.timeFilter ||
      s.search !== before.search
    ) {
      const list = listToFilter(s.allEvents, s.searchResults, s.loadedSummaries);
      const shownEvents = filterEvents(list, s, this.deps.now());
      this.store.setState({ shownEvents });
      this.live.follow(shownEvents.slice(0, LIVE_EVENTS).flatMap((e) => (e.markets ?? []).flatMap(tokenIdsOf)));
    }
    if (s.allEvents !== before.allEvents) void this.detectWallet();
  }

  loadEventList = (): Promise<void> => this.loader.load();

  setSearch = (search: string): void => {
    this.update({ search });
    this.searcher.change(search);
  };

  setCategory = (category: Category): void => {
    const s = this.state;
    const next = changeCategory({ category: s.category, timeFilter: s.timeFilter, remembered: s.rememberedTimeFilter }, category);
    this.update({ category: next.category, timeFilter: next.timeFilter, rememberedTimeFilter: next.remembered });
  };

  setStatusFilter = (timeFilter: TimeFilter): void => {
    const s = this.state;
    const next = chooseTimeFilter(
      { category: s.category, timeFilter: s.timeFilter, remembered: s.rememberedTimeFilter },
      timeFilter,
    );
    this.update({ timeFilter: next.timeFilter, rememberedTimeFilter: next.remembered });
  };

  completeSummaries = (ids: readonly string[]): void => this.summaries.request(ids);

  /** An event's markets, computed once per event id and number of markets. */
  getLogicals = (event: CatalogueEvent): MarketItem[] => {
    const key = String(event.id);
    const count = event.markets?.length ?? 0;
    const held = this.logicals.get(key);
    if (held && held.count === count) return held.items;
    const items = eventToMarkets(event);
    this.logicals.set(key, { event, count, items });
    return items;
  };

  getTimeStatus = (event: CatalogueEvent): TimeStatus | null => eventTimeStatus(event, this.deps.now());

  openSelection = (event: CatalogueEvent, item: MarketItem, selection: Selection): void => {
    if (!selection.clobId || selection.closed) return;
    const target: LadderTarget = {
      tokenId: selection.clobId,
      title: `${event.title ?? ''} — ${item.name} · ${selection.label}`,
      eventId: String(event.id),
    };
    if (selection.oppClobId) target.oppTokenId = selection.oppClobId;
    if (selection.oppLabel) target.oppLabel = selection.oppLabel;
    if (selection.conditionId) target.conditionId = selection.conditionId;
    void this.deps.openLadder(target);
  };

  openPosition = (card: PositionCard): void => {
    void this.deps.openLadder(positionTarget(card));
  };

  /** One detection at a time; a change during one runs one more after it. */
  private async detectWallet(): Promise<void> {
    if (this.detecting) {
      this.detectAgain = true;
      return;
    }
    this.detecting = true;
    try {
      do {
        this.detectAgain = false;
        await this.detectOnce();
      } while (this.detectAgain && !this.stopped);
    } finally {
      this.detecting = false;
    }
  }

  private async detectOnce(): Promise<void> {
    const { vault, trading } = this.deps;
    try {
      if (!(await vault.hasSigningKey()) || !(await vault.hasL2Creds())) return;
      const creds = await vault.getL2Creds();
      const funder = creds?.funder;
      if (!funder || typeof creds.signatureType !== 'number' || this.stopped) return;
      const known = this.state.funder === funder;
      this.store.setState({ walletMode: true, funder });
      if (funder !== this.lastAssigned) {
        // Noted before the call so that a detection during it does not assign again.
        this.lastAssigned = funder;
        void this.deps.assignServer(funder).catch(() => undefined);
      }
      // A nickname already shown for this funder stays until the next answer.
      if (!known || this.state.userLabel === LOCAL_WALLET_LABEL) this.store.setState({ userLabel: shortAddress(funder) });
      void trading
        .nicknameOf(funder)
        .then((nick) => {
          if (nick && !this.stopped && this.state.funder === funder) this.store.setState({ userLabel: nick });
        })
        .catch(() => undefined);
      void this.fetchBalance();
      void this.fetchOpenOrders();
    } catch {
      // no wallet for now; the next change of the list looks again
    }
  }

  fetchBalance = async (): Promise<void> => {
    if (!this.state.walletMode) return;
    try {
      const balance = await this.deps.trading.collateralBalance();
      if (!this.stopped) this.store.setState({ balance: balance === null ? null : balance.toFixed(2) });
    } catch {
      // the balance stays as it was
    }
  };

  fetchPositions = async (): Promise<void> => {
    const funder = this.state.funder;
    if (!funder) return;
    this.store.setState({ loadingPositions: true });
    try {
      const positions = await this.deps.trading.positionsOf(funder);
      if (!this.stopped) this.store.setState({ positions });
    } catch (err) {
      this.deps.toast({ variant: 'destructive', title: currentTexts().avisos.erroBuscarPosicoes, description: errorText(err) });
    } finally {
      if (!this.stopped) this.store.setState({ loadingPositions: false });
    }
  };

  fetchOpenOrders = async (): Promise<void> => {
    const { trading, now } = this.deps;
    this.store.setState({ loadingOrders: true });
    try {
      const openOrders = this.state.walletMode
        ? (await trading.sharedOpenOrders(now() - ORDERS_SLACK_MS)).ordens
        : await trading.centralOpenOrders();
      if (!this.stopped) this.store.setState({ openOrders });
    } catch (err) {
      this.deps.toast({ variant: 'destructive', title: currentTexts().avisos.erroBuscarOrdens, description: errorText(err) });
    } finally {
      if (!this.stopped) this.store.setState({ loadingOrders: false });
    }
  };

  /**
   * Cancels one order and reads the answer: a 2xx answer may still refuse the
   * order (named in `not_canceled`), which is shown as a failure with its
   * reason. Either way the orders and the balance are read again.
   */
  cancelOrder = async (orderId: string): Promise<void> => {
    const { trading, toast } = this.deps;
    const t = currentTexts().avisos;
    let verdict: MarketsCancelVerdict;
    try {
      const answer = this.state.walletMode
        ? await trading.relayRequest(await this.deps.cancelRequest(orderId))
        : await trading.centralCancel(orderId);
      verdict = trading.parseCancelResponse(orderId, answer);
    } catch (err) {
      toast({ variant: 'destructive', title: t.erroCancelar, description: errorText(err) });
      return;
    }
    if (verdict.ok) toast({ title: t.sucesso, description: t.ordemCancelada });
    else toast({ variant: 'destructive', title: t.erroCancelar, description: verdict.motivo });
    void this.fetchOpenOrders();
    void this.fetchBalance();
  };

  /** Clears the key, then leaves for the start; a vault that refuses keeps the trader here. */
  handleLogout = async (navigate: (path: string) => void): Promise<void> => {
    try {
      await this.deps.vault.clearSigningKey();
    } catch (err) {
      console.error('[mercados] sair:', err);
      return;
    }
    navigate('/');
  };
}
