import { PNL_EPSILON, REALIZED_FILTER, WITHIN_SLACK } from './constants';
import { within } from './numbers';

/** State of the filter over realized-profit readings from the server. */
export interface RealizedReadingFilter {
  seeded: boolean;
  /** The last accepted reading. */
  baseline: number | null;
  /** Epoch ms of the last local change not yet confirmed; 0 when none. */
  pendingSince: number;
  /** A non-zero figure was accepted or made locally. */
  sawNonZero: boolean;
  /** Consecutive rejected zero readings. */
  zeroStreak: number;
  /** A jump waiting for confirmation. */
  saltoPendente: { valor: number; desde: number } | null;
  /** Epoch ms until which jumps are accepted freely. */
  saltoLivreAte: number;
}

export function realizedReadingFilter(): RealizedReadingFilter {
  return {
    seeded: false,
    baseline: null,
    pendingSince: 0,
    sawNonZero: false,
    zeroStreak: 0,
    saltoPendente: null,
    saltoLivreAte: 0,
  };
}

function agreesWithLocalChange(reading: number, local: number, baseline: number | null): boolean {
  if (baseline === null) return true;
  const d = reading - baseline;
  const l = local - baseline;
  if (within(l, 0, PNL_EPSILON)) return !within(d, 0, PNL_EPSILON);
  return Math.sign(d) === Math.sign(l) && Math.abs(d) >= Math.abs(l) - PNL_EPSILON - WITHIN_SLACK;
}

/**
 * Decides whether a realized figure read from the server may replace the
 * local one. The server lags behind fills booked here, reports a stray zero
 * now and then and sometimes a figure that is briefly wrong: a reading is
 * taken when it confirms the local change, repeats a zero, or repeats a jump.
 */
export function acceptRealizedReading(
  state: RealizedReadingFilter,
  reading: number,
  now: number,
  local: number,
): { accept: boolean; next: RealizedReadingFilter } {
  const zero = Math.abs(reading) < PNL_EPSILON;
  const pending = state.pendingSince > 0;
  const expired = pending && now - state.pendingSince > REALIZED_FILTER.ownChangeMs;
  const accept = () => ({
    accept: true,
    next: {
      seeded: true,
      baseline: reading,
      pendingSince: 0,
      sawNonZero: state.sawNonZero || !zero,
      zeroStreak: 0,
      saltoPendente: null,
      saltoLivreAte: state.saltoLivreAte,
    },
  });
  const reject = (next: RealizedReadingFilter = state) => ({ accept: false, next });

  if (!state.seeded) return accept();
  if (pending && !expired) {
    return !zero && agreesWithLocalChange(reading, local, state.baseline) ? accept() : reject();
  }
  if (zero && state.sawNonZero) {
    const zeroStreak = state.zeroStreak + 1;
    return zeroStreak >= REALIZED_FILTER.zeroReadings ? accept() : reject({ ...state, zeroStreak });
  }
  const jump = Math.abs(reading - local) > Math.max(REALIZED_FILTER.jumpMin, REALIZED_FILTER.jumpFraction * Math.abs(local));
  if (!pending && state.saltoLivreAte <= now && jump) {
    const seen = state.saltoPendente;
    if (seen && within(seen.valor, reading, PNL_EPSILON)) {
      return now - seen.desde >= REALIZED_FILTER.jumpConfirmMs ? accept() : reject();
    }
    return reject({ ...state, saltoPendente: { valor: reading, desde: now } });
  }
  return accept();
}

/** The ladder changed its realized figure itself: wait for the server to confirm it. */
export function markLocalRealizedChange(state: RealizedReadingFilter, now: number): RealizedReadingFilter {
  return { ...state, seeded: true, sawNonZero: true, pendingSince: now };
}

/** After a merge the realized figure moves for real: let jumps through for a while. */
export function freeRealizedJumps(state: RealizedReadingFilter, now: number): RealizedReadingFilter {
  return { ...state, saltoLivreAte: now + REALIZED_FILTER.freeJumpsMs, saltoPendente: null };
}
