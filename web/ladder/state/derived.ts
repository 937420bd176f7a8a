/** Values the window derives from its state and its book; pure, recomputed by selectors. */
import { roundToTick } from '@market/bookStore/bookMath';
import type { ValueMode } from '@ladder/math/projection';
import { SIZE_EPSILON } from '@ladder/math/constants';
import { cents, round6, within } from '@ladder/math/numbers';
import { ladderOrderRow } from '@ladder/math/orderRows';
import type { LadderPosition, OpenOrderRow } from '@ladder/math/records';
import type { GhostClick, InFlightBuy, SellReservation } from './records';
import { orderRemaining } from './registries';
import { LADDER_TIMERS } from './timers';

/** A sell reservation counts against the free shares this long. */
export const SELL_RESERVATION_MS = LADDER_TIMERS.sellReservation;
/** An unacknowledged buy counts as in flight this long. */
export const IN_FLIGHT_BUY_MS = LADDER_TIMERS.inFlightBuy;

export interface TopOfBookPrices {
  lastTradePrice: number | null;
  bestBid: number;
  bestAsk: number;
  tickSize: number;
}

function validMid({ bestBid, bestAsk, tickSize }: TopOfBookPrices): number | null {
  if (!(bestBid > 0 && bestAsk < 1 && bestBid < bestAsk)) return null;
  return round6(roundToTick((bestBid + bestAsk) / 2, tickSize > 0 ? tickSize : 0.01));
}

/** The last trade inside (0, 1); else the mid of a valid book on the tick; else the last trade as it is. */
export function currentPrice(book: TopOfBookPrices): number | null {
  const last = book.lastTradePrice;
  if (last != null && last > 0 && last < 1) return last;
  return validMid(book) ?? last;
}

/** Where the ladder centres: the mid of a valid book, else the current price. */
export function centrePrice(book: TopOfBookPrices): number | null {
  return validMid(book) ?? currentPrice(book);
}

export interface OpenSells {
  abertas: number;
  emVoo: number;
}

/** Shares of a token held by resting sells, and by sells sent but not yet listed. */
export function openSellsAndReservations(
  visible: readonly OpenOrderRow[],
  reservations: readonly SellReservation[],
  token: string,
  now: number,
): OpenSells {
  let abertas = 0;
  const visibleIds = new Set<string>();
  for (const o of visible) {
    visibleIds.add(String(o.id));
    if ((o.asset_id ?? o.token_id) !== token || String(o.side).toUpperCase() !== 'SELL') continue;
    const left = orderRemaining(o);
    if (left > 0) abertas += left;
  }
  let emVoo = 0;
  for (const r of reservations) {
    if (r.token !== token || visibleIds.has(r.id) || now - r.at >= SELL_RESERVATION_MS) continue;
    if (r.size > 0) emVoo += r.size;
  }
  return { abertas, emVoo };
}

/** Held shares not yet promised to a sell. */
export function freeShares(
  visible: readonly OpenOrderRow[],
  reservations: readonly SellReservation[],
  token: string | null | undefined,
  held: number,
  now: number,
): number {
  if (!token) return Math.max(0, held);
  const { abertas, emVoo } = openSellsAndReservations(visible, reservations, token, now);
  return Math.max(0, held - abertas - emVoo);
}

/** Shares of a token bought but not yet acknowledged, in whole cents. */
export function inFlightBuySize(buys: ReadonlyMap<string, InFlightBuy>, token: string, now: number): number {
  let sum = 0;
  for (const b of buys.values()) if (b.token === token && b.size > 0 && now - b.at <= IN_FLIGHT_BUY_MS) sum += b.size;
  return cents(sum);
}

export interface RowOrders {
  backSize: number;
  backIds: string[];
  laySize: number;
  layIds: string[];
}

/** The trader's resting shares per ladder row, back and lay apart. */
export function ordersByPrice(
  visible: readonly OpenOrderRow[],
  token: string,
  opp: string | null | undefined,
  snap: (price: number) => number,
): Map<number, RowOrders> {
  const out = new Map<number, RowOrders>();
  for (const o of visible) {
    const row = ladderOrderRow(o, token, opp);
    if (!row) continue;
    const key = snap(row.ladderPrice);
    const entry = out.get(key) ?? { backSize: 0, backIds: [], laySize: 0, layIds: [] };
    if (row.isLay) {
      entry.laySize += row.remaining;
      entry.layIds.push(row.id);
    } else {
      entry.backSize += row.remaining;
      entry.backIds.push(row.id);
    }
    out.set(key, entry);
  }
  return out;
}

export interface RowClicks {
  back: number;
  lay: number;
  cliquesBack: number;
  cliquesLay: number;
}

/** Clicks sent but not yet acknowledged, per ladder row. */
export function clicksByPrice(ghosts: readonly GhostClick[], snap: (price: number) => number): Map<number, RowClicks> {
  const out = new Map<number, RowClicks>();
  for (const g of ghosts) {
    const key = snap(g.linha);
    const entry = out.get(key) ?? { back: 0, lay: 0, cliquesBack: 0, cliquesLay: 0 };
    const size = g.cotas ?? 0;
    if (g.lado === 'lay') {
      entry.lay += size;
      entry.cliquesLay += 1;
    } else {
      entry.back += size;
      entry.cliquesBack += 1;
    }
    out.set(key, entry);
  }
  return out;
}

export function hasPosition(position: LadderPosition | null | undefined): boolean {
  return !!position && (position.size >= SIZE_EPSILON || position.oppSize >= SIZE_EPSILON);
}

/** The window's own value mode when the layout lets each window choose, else the layout's. */
export function effectiveValueMode(
  layout: { valorPorJanela: boolean; valueMode: ValueMode },
  windowMode: ValueMode | null,
): ValueMode {
  return layout.valorPorJanela && windowMode ? windowMode : layout.valueMode;
}

const VALUE_MODE_CYCLE: Record<ValueMode, ValueMode> = { cotas: 'stake', stake: 'liability', liability: 'cotas' };

export function nextValueMode(mode: ValueMode): ValueMode {
  return VALUE_MODE_CYCLE[mode];
}

const WALLET_KINDS: Record<number, string> = { 1: 'email-proxy', 2: 'metamask-safe', 3: 'deposit-wallet' };

/** The kind of trading account, as the diagnostics name it. */
export function walletKindLabel(signatureType: number | null | undefined): string {
  if (signatureType == null) return 'sem-login';
  return WALLET_KINDS[signatureType] ?? `tipo-${signatureType}`;
}

export interface ShownPosition {
  back: number;
  backMed: number;
  lay: number;
  layMed: number;
}

export function shownPosition(position: LadderPosition | null | undefined): ShownPosition | null {
  if (!position) return null;
  return { back: position.size, backMed: position.avgPrice, lay: position.oppSize, layMed: position.oppAvg };
}

const SHOWN_SIZE_STEP = 0.01;
const SHOWN_AVERAGE_STEP = 0.0005;

/** The trader would see the position change: it appears, goes, or a size or average moves. */
export function shownPositionChanged(before: ShownPosition | null, after: ShownPosition | null): boolean {
  if (!before || !after) return before !== after;
  return (
    !within(before.back, after.back, SHOWN_SIZE_STEP) ||
    !within(before.lay, after.lay, SHOWN_SIZE_STEP) ||
    !within(before.backMed, after.backMed, SHOWN_AVERAGE_STEP) ||
    !within(before.layMed, after.layMed, SHOWN_AVERAGE_STEP)
  );
}
