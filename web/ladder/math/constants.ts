/**
 * The ladder's tolerances and limits, kept in one place so every rule that
 * compares sizes, prices or times reads the same figure.
 */

/** USDC: a realized reading below it is zero; two readings of a jump agree within it; an edge above it is locked. */
export const PNL_EPSILON = 0.005;
/** Shares: the smallest quantity worth booking, holding or reacting to. */
export const SIZE_EPSILON = 0.01;
/** Life of a position hold, ms. */
export const HOLD_MS = 90_000;

/** Two sizes count as equal within this many shares (average repair, merged positions). */
export const EQUAL_SIZE_TOL = 0.010000001;
/** Slack of the self-cross test on ladder prices. */
export const SELF_CROSS_TOL = 1e-6;
/** Resting orders with fewer shares left get no ladder row. */
export const MIN_REMAINING_SHOWN = 5;

/** Two fills are one when they agree this closely. */
export const DUPLICATE_FILL = { size: 0.01, price: 0.001, seconds: 45 } as const;

/** Fill inference from an order acknowledgement. */
export const FILL_PRICE_TOL = 0.005;
export const FILL_MIN_SHARES = 0.01;
export const FILL_SIZE_SLACK = 0.01;
/** Units the exchange may write its amounts in: 10⁻⁶ first, then whole units. */
export const AMOUNT_SCALES = [1e-6, 1] as const;

/** The maker orders of a trade must sum to its size within this fraction. */
export const MAKER_SUM_TOL = 0.001;

/** Fees: a live fill matches a server fill within this many shares. */
export const FEE_MATCH_TOL = 0.0005;
/** A live fill the server never confirmed is dropped after this many ms. */
export const OLD_LIVE_FILL_MS = 600_000;

/** The realized-reading filter. */
export const REALIZED_FILTER = {
  ownChangeMs: 30_000,
  zeroReadings: 2,
  jumpMin: 0.5,
  jumpFraction: 0.05,
  jumpConfirmMs: 5_000,
  freeJumpsMs: 120_000,
} as const;

/** Depth that fills a bar: shares, or USDC in money mode. */
export const DEPTH_FULL_SHARES = 5_000;
export const DEPTH_FULL_MONEY = 2_500;

/** A grid is grouped to about this many rows. */
export const ROWS_BEFORE_GROUPING = 100;
/** Trade-direction marks kept per ladder. */
export const TREND_MARKS = 10;

/** Slack added to every "within" so decimal noise never decides a boundary. */
export const WITHIN_SLACK = 1e-9;
