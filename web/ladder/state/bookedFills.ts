/**
 * Books a fill the window learnt itself onto the shown position, and takes
 * one back: the one place that moves a side for a fill, keeps the side's book
 * of fills since its last reading, and the token's hold.
 */
import { addBooked, bookShows, replay, retimeBooked, sideIn, takeBooked, withSide, type BookSide } from '@ladder/math/booked';
import { applyBuyFill, applySellFill } from '@ladder/math/averages';
import { holdFill } from '@ladder/math/holds';
import type { LadderPosition } from '@ladder/math/records';
import type { LadderWindowStore } from './store';

const EMPTY: LadderPosition = { size: 0, avgPrice: 0, oppSize: 0, oppAvg: 0 };

export interface SideFill {
  which: BookSide;
  orderId: string;
  side: 'BUY' | 'SELL';
  qty: number;
  price: number;
  /** When it matched (ms). */
  at: number;
}

export interface BookedOnSide {
  before: LadderPosition;
  next: LadderPosition;
  /** The side's average before the fill. */
  avgBefore: number;
  /** What the fill (or, when it matched before fills already booked, the side replayed) realized. */
  realized: number;
  /** Shares that left the side. */
  removed: number;
}

/** Books the fill at `now` with a 90 s hold of its token; realized moves by what it realized. */
export function bookFillOnSide(store: LadderWindowStore, f: SideFill, now: number): BookedOnSide {
  const s = store.getState();
  const before = s.position ?? EMPTY;
  const shown = sideIn(before, f.which);
  const { book, outOfOrder } = addBooked(s.booked[f.which], shown, {
    orderId: f.orderId,
    side: f.side,
    qty: f.qty,
    price: f.price,
    at: f.at,
  });
  const applied = (f.side === 'BUY' ? applyBuyFill : applySellFill)(shown.size, shown.avg, f.qty, f.price);
  let side = { size: applied.size, avg: applied.avg };
  let realized = applied.realized;
  if (outOfOrder) {
    // A fill seen after later ones: the side is what the fills give in the order they matched.
    const all = replay(book);
    const prior = replay({ base: book.base, fills: book.fills.slice(0, -1) });
    side = { size: all.size, avg: all.avg };
    realized = all.realized - prior.realized;
  }
  const next = withSide(before, f.which, side);
  store.setState({
    booked: { ...s.booked, [f.which]: book },
    realized: s.realized + realized,
    hold: holdFill(s.hold, before, next, now, f.orderId),
    lastLocalFill: now,
    localAverage: { ...s.localAverage, [f.which]: side.size > 0 && !book.untrusted },
  });
  store.getState().setPosition(next);
  return { before, next, avgBefore: shown.avg, realized, removed: applied.removed };
}

export interface UndoneOnSide {
  taken: number;
  from: number;
  to: number;
  avg: number;
  realized: number;
}

/**
 * Takes back `qty` of an order's fills: the side becomes what its book gives
 * without them. Only what the book still holds is taken back; a side a
 * reading set since holds none of it, and stays as read.
 */
export function undoFillOnSide(store: LadderWindowStore, which: BookSide, orderId: string, qty: number): UndoneOnSide {
  const s = store.getState();
  const pos = s.position ?? EMPTY;
  const shown = sideIn(pos, which);
  const book = s.booked[which];
  const none = { taken: 0, from: shown.size, to: shown.size, avg: shown.avg, realized: 0 };
  if (!book || !bookShows(book, shown)) return none;
  const was = replay(book);
  const { book: remaining, taken } = takeBooked(book, orderId, qty);
  const left = { ...remaining, untrusted: true };
  if (!(taken > 0)) return none;
  const now = replay(left);
  const realized = was.realized - now.realized;
  const next = withSide(pos, which, { size: now.size, avg: now.avg });
  store.setState({
    booked: { ...s.booked, [which]: left },
    realized: s.realized - realized,
    // The reading's average is taken next, even where its size agrees with the one shown.
    localAverage: { ...s.localAverage, [which]: false },
    hold: s.hold ? { ...s.hold, pos: withSide(s.hold.pos, which, { size: now.size, avg: now.avg }) } : null,
  });
  store.getState().setPosition(next);
  return { taken, from: shown.size, to: now.size, avg: now.avg, realized };
}

/**
 * A trade told when an order's fills matched: fills of it booked earlier as
 * matched when learnt move to that time, and where that changes the order
 * the side's fills replay in, the side is replayed (and its average is not
 * trusted over the next reading's).
 */
export function retimeFillOnSide(store: LadderWindowStore, which: BookSide, orderId: string, at: number): void {
  const s = store.getState();
  const book = s.booked[which];
  if (!book || !Number.isFinite(at)) return;
  const pos = s.position ?? EMPTY;
  const shown = sideIn(pos, which);
  const { book: retimed, moved } = retimeBooked(book, orderId, at);
  const next = moved ? { ...retimed, untrusted: true } : retimed;
  if (next.fills.every((f, i) => f === book.fills[i])) return;
  if (!moved || !bookShows(book, shown)) {
    store.setState({ booked: { ...s.booked, [which]: next } });
    return;
  }
  const was = replay(book);
  const now = replay(next);
  const side = { size: now.size, avg: now.avg };
  store.setState({
    booked: { ...s.booked, [which]: next },
    realized: s.realized + now.realized - was.realized,
    localAverage: { ...s.localAverage, [which]: false },
    hold: s.hold ? { ...s.hold, pos: withSide(s.hold.pos, which, side) } : null,
  });
  store.getState().setPosition(withSide(pos, which, side));
}
