/**
 * The fills the window booked itself on each side since the last reading that
 * set that side, kept with the side as that reading left it. Taking a fill
 * back recomputes the side from that base and the other fills in match order,
 * so the average is the one the exchange keeps; a side a later reading set
 * holds none of them, and nothing is taken back from it. Pure: each function
 * returns new records.
 */
import { applyBuyFill, applySellFill } from './averages';
import { SIZE_EPSILON } from './constants';
import type { LadderPosition } from './records';

export type BookSide = 'prim' | 'opp';

export interface BookedFill {
  orderId: string;
  side: 'BUY' | 'SELL';
  qty: number;
  price: number;
  /** When it matched (ms); fills replay in this order, then in booking order. */
  at: number;
  seq: number;
}

export interface SideBook {
  base: { size: number; avg: number };
  fills: BookedFill[];
  /** A fill was taken back or replayed out of booking order: the next reading's average wins. */
  untrusted?: boolean;
}

export type BookedFills = Record<BookSide, SideBook | null>;

export const noBookedFills = (): BookedFills => ({ prim: null, opp: null });

const keys = (which: BookSide) => (which === 'prim' ? (['size', 'avgPrice'] as const) : (['oppSize', 'oppAvg'] as const));

export function sideIn(pos: LadderPosition | null | undefined, which: BookSide): { size: number; avg: number } {
  const [sk, ak] = keys(which);
  return { size: pos?.[sk] ?? 0, avg: pos?.[ak] ?? 0 };
}

export function withSide(pos: LadderPosition, which: BookSide, side: { size: number; avg: number }): LadderPosition {
  const [sk, ak] = keys(which);
  return { ...pos, [sk]: side.size, [ak]: side.size > 0 ? side.avg : 0 };
}

const inMatchOrder = (fills: readonly BookedFill[]) => [...fills].sort((a, b) => a.at - b.at || a.seq - b.seq);

/** The side the base and the fills give, replayed in match order, and what the sales among them realized. */
export function replay(book: SideBook): { size: number; avg: number; realized: number } {
  let { size, avg } = book.base;
  let realized = 0;
  for (const f of inMatchOrder(book.fills)) {
    const r = (f.side === 'BUY' ? applyBuyFill : applySellFill)(size, avg, f.qty, f.price);
    size = r.size;
    avg = r.avg;
    realized += r.realized;
  }
  return { size, avg, realized };
}

const close = (a: number, b: number) => Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(a), Math.abs(b));

/** Whether the side shown is the one the book gives: nothing else moved it since. */
export function bookShows(book: SideBook | null, shown: { size: number; avg: number }): boolean {
  if (!book) return false;
  const r = replay(book);
  return close(r.size, shown.size) && (r.size <= SIZE_EPSILON || close(r.avg, shown.avg));
}

/**
 * Adds a fill booked on a side showing `shown`. A book that no longer gives
 * the side shown starts anew from it. `outOfOrder` says the fill matched
 * before one already booked, so the side must be replayed to be right.
 */
export function addBooked(
  book: SideBook | null,
  shown: { size: number; avg: number },
  fill: Omit<BookedFill, 'seq'>,
): { book: SideBook; outOfOrder: boolean } {
  const from = book && bookShows(book, shown) ? book : { base: shown, fills: [] };
  const outOfOrder = from.fills.some((f) => f.at > fill.at);
  const seq = Math.max(-1, ...from.fills.map((f) => f.seq)) + 1;
  const untrusted = outOfOrder || from.untrusted;
  return { book: { base: from.base, fills: [...from.fills, { ...fill, seq }], ...(untrusted ? { untrusted } : {}) }, outOfOrder };
}

/**
 * Takes `qty` of an order's fills out of the book, its latest fills first.
 * `taken` is what the book held of them: what an undo may take back.
 */
export function takeBooked(book: SideBook, orderId: string, qty: number): { book: SideBook; taken: number } {
  let left = qty;
  const fills = [...book.fills];
  for (let i = fills.length - 1; i >= 0 && left > SIZE_EPSILON; i--) {
    const f = fills[i];
    if (f.orderId !== orderId) continue;
    const c = Math.min(f.qty, left);
    left -= c;
    if (f.qty - c > SIZE_EPSILON) fills[i] = { ...f, qty: f.qty - c };
    else fills.splice(i, 1);
  }
  return { book: { ...book, fills }, taken: qty - Math.max(0, left) };
}

/** The price of `qty` of an order's fills booked at `from` moved to `to` (a limit corrected to the trade's price). */
export function repriceBooked(book: SideBook, orderId: string, qty: number, from: number, to: number): SideBook {
  let left = qty;
  const fills: BookedFill[] = [];
  for (const f of book.fills) {
    if (left > SIZE_EPSILON && f.orderId === orderId && Math.abs(f.price - from) < 1e-9) {
      const c = Math.min(f.qty, left);
      left -= c;
      fills.push({ ...f, qty: c, price: to });
      if (f.qty - c > SIZE_EPSILON) fills.push({ ...f, qty: f.qty - c });
    } else fills.push(f);
  }
  return { ...book, fills };
}

/**
 * Moves an order's fills booked before the window learnt when they matched
 * (from an answer or an order event, booked as matched then) to the trade's
 * match time; `moved` says whether the order they replay in changed.
 */
export function retimeBooked(book: SideBook, orderId: string, at: number): { book: SideBook; moved: boolean } {
  const order = (b: SideBook) =>
    inMatchOrder(b.fills)
      .map((f) => f.seq)
      .join(',');
  const fills = book.fills.map((f) => (f.orderId === orderId && f.at > at ? { ...f, at } : f));
  const next = { ...book, fills };
  return { book: next, moved: order(next) !== order(book) };
}
