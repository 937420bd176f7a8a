/** What the fill booking needs from the window, and what its parts hand each other. */
import type { DiagTag } from '@app/diag';
import type { LadderWindowStore } from '@ladder/state/store';
import type { LadderClock } from '@ladder/state/timers';

export type BookResult = 'filled' | 'nofill' | 'unhandled';

export interface BookingDeps {
  store: LadderWindowStore;
  clock: LadderClock;
  logDiag(tag: DiagTag, data?: unknown): void;
  releaseReservation(id: string): void;
  /** A placement of `id` was seen: cancel it again when a recent cancellation missed it. */
  placementSeen(id: string): void;
  markLocalRealized(): void;
  soundOn(): boolean;
  playFillSound(): void;
  playCloseSound(): void;
  refreshPositions(): void;
  /** Book store: whether it is live, whether it rests size at a price, a resynchronisation. */
  bookLive(): boolean;
  bookHasSize(side: 'BUY' | 'SELL', price: number): boolean;
  bookEventCounters(): unknown;
  ressincronizar(): void;
  /** When the positions reading of the latest (re)connection was asked for (ms); null before one. */
  firstPositionsAt(): number | null;
}

export interface OrderFillInput {
  orderId: string;
  token: string;
  side: 'BUY' | 'SELL';
  matched: number;
  price: number;
  isCancel: boolean;
  isPlacement: boolean;
  origem: string;
  /** When the trade matched (ms), where the event says; else the fill counts as matched now. */
  matchAt?: number;
}
