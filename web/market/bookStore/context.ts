/**
 * What the book store's parts share for one window: the wiring, the clock,
 * the state's get and set, the current connect (its epoch) and the timers.
 * Every asynchronous continuation checks `live(e)` (the window-wide epoch,
 * advanced by every connect and disconnect), so late answers never reach the
 * state.
 */
import { errorText } from '@app/guards';
import type { Route } from '@app/dataRoute';
import type { MarketDataMessage } from '@market/marketSocket';
import type { BookClock, TimerHandle } from './clock';
import type { BookTiming } from './timing';
import type { BookVolume } from './volume';
import type { BookSocket, BookState, BookStoreDeps, BookToast, BookTrade } from './types';

export const OPEN = 1;
export const CONNECTING = 0;

export const errText = (e: unknown, max: number) => errorText(e).slice(0, max);

export interface Watchdog {
  mudoDesde: number | null;
  ultimaLinhaEm: number;
}

export const freshWatchdog = (): Watchdog => ({ mudoDesde: null, ultimaLinhaEm: 0 });

/** What lives for one connect. */
export interface Epoch {
  id: number;
  token: string;
  route: Route;
  toast: BookToast | undefined;
  ws: BookSocket | null;
  snapshotInFlight: boolean;
  buffer: MarketDataMessage[];
  generation: number;
  lastSnapshotAt: number;
  lastResyncStart: number | null;
  verifyInFlight: boolean;
  /** Messages applied while a verification is in flight, replayed on top of its answer. */
  duringVerify: MarketDataMessage[];
  lastConferirAt: number | null;
  attempt: number;
  openedBefore: boolean;
  toastShown: boolean;
  crossedAfterLastBatch: boolean;
  watchdog: Watchdog;
  lastCureAt: number | null;
  lastVolumeSaveAt: number;
}

export interface BookTimers {
  reconnect: TimerHandle | null;
  resync: TimerHandle | null;
  keepAlive: TimerHandle | null;
  watchdog: TimerHandle | null;
  verify: TimerHandle | null;
  conferir: TimerHandle | null;
  /** The pending resync fetches a whole book even when the book is not crossed. */
  resyncForced: boolean;
}

export interface BookContext {
  deps: BookStoreDeps;
  T: BookTiming;
  clock: BookClock;
  random: () => number;
  consoleError: (...args: unknown[]) => void;
  log: BookStoreDeps['logDiag'];
  get: () => BookState;
  set: (patch: Partial<BookState>) => void;
  /** A set of what the socket's stream brought; views hear of it at the next frame (views.ts). */
  setStreamed: (patch: Partial<BookState>) => void;
  epochNo: number;
  E: Epoch | null;
  eventos: number;
  lastBatchAt: number | null;
  timers: BookTimers;
  tradeListeners: Set<(t: BookTrade) => void>;
  /** Made once the state exists to lend it. */
  volume: BookVolume;
  live(e: Epoch | null): e is Epoch;
}

export const transporte = (e: Epoch) => (e.route === 'direct' ? 'direto' : 'vps');

export function stopSocketTimers(ctx: BookContext) {
  const { clock, timers } = ctx;
  if (timers.keepAlive) clock.stop(timers.keepAlive);
  if (timers.watchdog) clock.stop(timers.watchdog);
  timers.keepAlive = timers.watchdog = null;
}

export function stopAllTimers(ctx: BookContext) {
  const { clock, timers } = ctx;
  stopSocketTimers(ctx);
  if (timers.reconnect) clock.clear(timers.reconnect);
  if (timers.resync) clock.clear(timers.resync);
  if (timers.verify) clock.stop(timers.verify);
  if (timers.conferir) clock.clear(timers.conferir);
  timers.reconnect = timers.resync = timers.verify = timers.conferir = null;
  timers.resyncForced = false;
}
