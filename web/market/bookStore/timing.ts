/** The store's clock settings, in milliseconds; tests shorten them. */
export interface BookTiming {
  keepAliveMs: number;
  watchdogTickMs: number;
  silenceLogMs: number;
  silenceCureMs: number;
  cureGapMs: number;
  silenceRepeatMs: number;
  verifyEveryMs: number;
  conferirDelayMs: number;
  conferirGapMs: number;
  crossedResyncMs: number;
  resyncSpacingMs: number;
  resyncSpacingCrossedMs: number;
  failedSnapshotResyncMs: number;
  tickChangeResyncMs: number;
  reconnectBaseMs: number;
  reconnectMaxMs: number;
  reconnectJitterMs: number;
  volumeSaveMs: number;
  /** The reconnect attempt (from 0) from which the disconnect toast shows. */
  toastFromAttempt: number;
}

export const BOOK_TIMING: BookTiming = {
  keepAliveMs: 10_000,
  watchdogTickMs: 5_000,
  silenceLogMs: 20_000,
  silenceCureMs: 45_000,
  cureGapMs: 120_000,
  silenceRepeatMs: 60_000,
  verifyEveryMs: 10_000,
  conferirDelayMs: 300,
  conferirGapMs: 1_500,
  crossedResyncMs: 1_200,
  resyncSpacingMs: 5_000,
  resyncSpacingCrossedMs: 30_000,
  failedSnapshotResyncMs: 2_000,
  tickChangeResyncMs: 0,
  reconnectBaseMs: 500,
  reconnectMaxMs: 10_000,
  reconnectJitterMs: 250,
  volumeSaveMs: 2_000,
  toastFromAttempt: 3,
};
