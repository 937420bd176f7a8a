/** A ladder window's outside world for tests: a book store double, spies for every call, a layout in memory. */
import { createStore } from 'zustand/vanilla';
import { TEXTS_PT } from '@app/texts';
import { LADDER_LAYOUT_DEFAULTS, type LadderLayout } from '@ladder/layout';
import type { LadderBookState, LadderDeps, LadderTrading } from './deps';
import { noFillsSeen } from './deps';
import type { OrderPorts } from '@ladder/send/ports';

export interface FakeBookOptions {
  /** Delay from `connect` to a live book; none keeps it connecting. */
  liveAfterMs?: number | null;
}

export function fakeBook({ liveAfterMs = 200 }: FakeBookOptions = {}) {
  const calls: unknown[][] = [];
  const book = createStore<LadderBookState>()((set) => ({
    isConnected: false,
    bookStatus: 'offline',
    selectedSize: 10,
    tickSize: 0.01,
    bids: new Map<number, number>(),
    asks: new Map<number, number>(),
    conferirBook: () => calls.push(['conferirBook']),
    ressincronizar: () => calls.push(['ressincronizar']),
    connect: (token: string) => {
      calls.push(['connect', token]);
      set({ isConnected: true, bookStatus: 'connecting' });
      if (liveAfterMs != null) setTimeout(() => set({ bookStatus: 'live' }), liveAfterMs);
    },
    disconnect: () => {
      calls.push(['disconnect']);
      set({ isConnected: false, bookStatus: 'offline' });
    },
    carregarVolumeHistorico: (cond: string, opp: string) => calls.push(['carregarVolumeHistorico', cond, opp]),
    somarVolumeOposto: () => {},
    setSelectedSize: (size: number) => set({ selectedSize: size }),
  }));
  return { book, calls };
}

/** Order calls that answer nothing until a test says otherwise; the netting sale is refused unless a test says otherwise. */
export function fakeOrderPorts(): { [K in keyof OrderPorts]: ReturnType<typeof vi.fn> & OrderPorts[K] } {
  return {
    buyRequest: vi.fn(async () => ({ method: 'POST', path: '/order', headers: {}, body: '{}' })),
    signedOrderForCentral: vi.fn(async () => ({}) as never),
    versionOf: vi.fn(async () => 'v1'),
    sendSignedOrder: vi.fn(() => new Promise<never>(() => {})),
    centralBuy: vi.fn(() => new Promise<never>(() => {})),
    bookSnapshot: vi.fn(async () => ({ tick_size: '0.01' })),
    submitSell: vi.fn(async () => 'recusada'),
    noteExchangeRefusal: vi.fn(),
    noteRegionError: vi.fn(),
  } as never;
}

export function fakeLadderDeps(overrides: Partial<LadderDeps> = {}, layout: Partial<LadderLayout> = {}) {
  let current: LadderLayout = { ...LADDER_LAYOUT_DEFAULTS, ...layout };
  const layoutListeners = new Set<() => void>();
  const { book, calls: bookCalls } = fakeBook();
  const trading: LadderTrading = {
    closeAtPrice: vi.fn(),
    closeMarket: vi.fn(),
    cancelOrdersAt: vi.fn(),
    cancelOrder: vi.fn(),
    cancelIds: vi.fn(),
    fetchOpenOrders: vi.fn(),
    refreshPositions: vi.fn(),
    requestOrdersRefresh: vi.fn(),
    startUserChannel: vi.fn(() => () => {}),
    broadcastCentreAll: vi.fn(),
    onJuntarPares: vi.fn(),
    onLiberarV2: vi.fn(),
  };
  const deps = {
    book,
    bookEventCounters: () => ({ eventos: 0, ultimoHaMs: 0 }),
    toast: vi.fn(),
    texts: () => TEXTS_PT.ladder.avisos,
    logDiag: vi.fn(),
    setDiagLabel: vi.fn(),
    copyDiagnostics: vi.fn(async () => true),
    buildTag: 'build-test',
    storageUsageKB: () => 12,
    orderRoute: () => 'direct' as const,
    getAppVersion: vi.fn(async () => '0.1.26'),
    playAlertSound: vi.fn(),
    playTestSound: vi.fn(),
    readLayout: () => current,
    subscribeLayout: (l: () => void) => {
      layoutListeners.add(l);
      return () => layoutListeners.delete(l);
    },
    updateLayout: vi.fn((partial: Partial<LadderLayout>) => {
      current = { ...current, ...partial };
      for (const l of [...layoutListeners]) l();
    }),
    setWindowTitle: vi.fn(),
    rememberLadderToken: vi.fn(),
    setWindowMinWidth: vi.fn(),
    persistWindowSize: vi.fn(() => () => {}),
    pinWindow: vi.fn(),
    readPinned: () => false,
    savePinned: vi.fn(),
    cachedMarketFee: vi.fn(() => null),
    marketFee: vi.fn(async () => null),
    nicknameOf: vi.fn(async () => null),
    warmUpSigning: vi.fn(() => new Promise<void>(() => {})),
    hasSigningKey: vi.fn(async () => false),
    hasL2Creds: vi.fn(async () => false),
    funderOf: vi.fn(async () => '0x1234567890abcdef1234567890abcdef12345678'),
    signatureType: vi.fn(async () => 2),
    readPnlCache: vi.fn(() => null),
    writePnlCache: vi.fn(),
    fillsSeen: noFillsSeen,
    oppositeVolumeSocket: vi.fn(() => () => {}),
    trading,
    orders: fakeOrderPorts(),
    positionReads: {
      sharedOpenOrders: vi.fn(async () => ({ ordens: [], fonte: 'propria' as const })),
      centralOpenOrders: vi.fn(async () => []),
      marketPnl: vi.fn(async () => ({ positions: [], realized: 0, fills: [], approx: false, taxaConhecida: false })),
      centralPositions: vi.fn(async () => []),
    },
    ...overrides,
  } satisfies LadderDeps;
  return { deps, book, bookCalls, trading, setLayout: (partial: Partial<LadderLayout>) => deps.updateLayout(partial) };
}
