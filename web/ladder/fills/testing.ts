/** A fill booking for tests of what surrounds it. */
import type { LadderWindowStore } from '@ladder/state/store';
import { systemClock } from '@ladder/state/timers';
import { createFillBooking, type BookingDeps } from './booking';

/** The booking on the window's store and the system clock, every other seam quiet unless `over` sets it. */
export function quietFillBooking(store: LadderWindowStore, over: Partial<BookingDeps> = {}) {
  return createFillBooking({
    store,
    clock: systemClock,
    logDiag: () => {},
    releaseReservation: () => {},
    placementSeen: () => {},
    markLocalRealized: () => {},
    soundOn: () => false,
    playFillSound: () => {},
    playCloseSound: () => {},
    refreshPositions: () => {},
    bookLive: () => true,
    bookHasSize: () => true,
    bookEventCounters: () => null,
    ressincronizar: () => {},
    firstPositionsAt: () => null,
    ...over,
  });
}
