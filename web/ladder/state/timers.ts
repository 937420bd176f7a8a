/**
 * Every delay, period and lifetime of a ladder window, in milliseconds, in
 * one place. The window's controller schedules its timers from here; tests
 * read the same table.
 */
export const LADDER_TIMERS = {
  autoConnect: 300,
  warmUpCap: 3_000,
  positionsPoll: 20_000,
  openOrdersPoll: 10_000,
  openOrdersMaxAge: 9_000,
  openOrdersThrottle: 500,
  deferredPositions: 8_000,
  deferredPositionsSlack: 500,
  userKeepAlive: 10_000,
  /** An exchange user socket quiet this long (two keep-alives and a half unanswered) is given up. */
  userSilence: 25_000,
  userReconnectBase: 1_000,
  userReconnectMax: 15_000,
  userReconnectJitter: 300,
  positionsAfterFill: 8_500,
  afterBuyAck: [0, 1_500, 3_500, 6_000],
  unhandledOrderEvent: [0, 1_500, 4_000],
  bookMuteCheck: 6_000,
  remainderVerdicts: [6_000, 20_000],
  sellRetries: [700, 1_200],
  closeMarketArm: 3_000,
  staleAlertTick: 1_000,
  fillsSeenSave: 1_000,
  // Lifetimes of records.
  ghostClick: 20_000,
  pendingRow: 8_000,
  cancelling: 8_000,
  cancelRetry: 30_000,
  pushConfirmed: 300_000,
  sellReservation: 12_000,
  inFlightBuy: 15_000,
  localFill: 120_000,
} as const;

export type LadderTimers = typeof LADDER_TIMERS;

export type TimerHandle = unknown;

/** The window's clock; tests hand in fake timers. */
export interface LadderClock {
  now(): number;
  set(run: () => void, ms: number): TimerHandle;
  clear(handle: TimerHandle): void;
}

export const systemClock: LadderClock = {
  now: () => Date.now(),
  set: (run, ms) => setTimeout(run, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};
