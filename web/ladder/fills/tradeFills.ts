/**
 * Which fills of a user-channel trade are the trader's own. The trader is a
 * maker when one of `maker_orders[].order_id` is theirs (its side is their
 * own order's, as the documented message gives makers no side) and the taker
 * when `taker_order_id` is; `trader_side`, when given, narrows it to that
 * role (and a "TAKER" says the taker order is theirs). A frame of the wrong shape gives no fill at all.
 */
import { SIZE_EPSILON } from '@ladder/math/constants';
import { effectiveFillPrice } from '@ladder/math/fillPrices';
import { toNumber } from '@ladder/math/numbers';
import type { OpenOrderRow } from '@ladder/math/records';
import type { PendingOrderRow, PushConfirmedRegistry } from '@ladder/state/records';

type Side = 'BUY' | 'SELL';
type Rec = Record<string, unknown>;

/** What the window knows of one of the trader's orders; null fields are unknown. */
export interface OwnOrder {
  side: Side | null;
  size: number | null;
  token: string | null;
}

export interface TradeFill {
  orderId: string;
  token: string;
  side: Side;
  qty: number;
  price: number;
  taker: boolean;
}

export type TradeFills =
  { ok: true; fills: TradeFill[]; skipped: { orderId: string; motivo: string }[] } | { ok: false; motivo: string };

const UNKNOWN: OwnOrder = { side: null, size: null, token: null };
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);
const str = (v: unknown) => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');
const sideOf = (v: unknown): Side | null => {
  const s = str(v).toUpperCase();
  return s === 'BUY' || s === 'SELL' ? s : null;
};
const amount = (v: unknown) => {
  const n = toNumber(v);
  return Number.isFinite(n) && n > 0 ? n : NaN;
};
const price = (v: unknown) => {
  const n = toNumber(v);
  return n > 0 && n < 1 ? n : NaN;
};

/**
 * The trader's fills of one trade; `own(id)` answers for the trader's orders
 * only (null for anyone else's).
 */
export function tradeFillsOf(trade: Rec, own: (orderId: string) => OwnOrder | null): TradeFills {
  const makers: unknown = trade.maker_orders ?? [];
  if (!Array.isArray(makers) || !makers.every(isRec)) return { ok: false, motivo: 'maker_orders' };
  const size = amount(trade.size);
  const tradePrice = price(trade.price);
  if (Number.isNaN(size)) return { ok: false, motivo: 'size' };
  if (Number.isNaN(tradePrice)) return { ok: false, motivo: 'price' };
  for (const m of makers) {
    if (Number.isNaN(amount(m.matched_amount))) return { ok: false, motivo: 'matched_amount' };
    if (Number.isNaN(price(m.price))) return { ok: false, motivo: 'maker.price' };
  }
  const token = str(trade.asset_id) || str(trade.token_id);
  const role = str(trade.trader_side).toUpperCase();
  const fills: TradeFill[] = [];
  const skipped: { orderId: string; motivo: string }[] = [];

  const add = (orderId: string, mine: OwnOrder, f: Omit<TradeFill, 'orderId' | 'side'>, side: Side | null) => {
    if (!side) skipped.push({ orderId, motivo: 'lado' });
    else if (mine.size != null && f.qty > mine.size + SIZE_EPSILON) skipped.push({ orderId, motivo: 'maiorQueOrdem' });
    else fills.push({ orderId, side, ...f });
  };

  if (role !== 'TAKER') {
    for (const m of makers) {
      const orderId = str(m.order_id);
      const mine = orderId ? own(orderId) : null;
      if (!mine) continue;
      const qty = amount(m.matched_amount);
      const makerToken = str(m.asset_id) || str(m.token_id) || mine.token || token;
      add(orderId, mine, { token: makerToken, qty, price: price(m.price), taker: false }, mine.side ?? sideOf(m.side));
    }
  }
  const takerId = str(trade.taker_order_id);
  // The taker fill is only ever the trader's own taker order: one the window knows, or one the channel (which
  // carries only the trader's trades) calls theirs, as when the trade outruns the order's acknowledgement.
  // A maker of theirs never takes the trade's side.
  const taker = takerId ? (own(takerId) ?? (role === 'TAKER' ? UNKNOWN : null)) : null;
  if (role !== 'MAKER' && taker) {
    const eff = effectiveFillPrice({ asset_id: token, size: str(trade.size), maker_orders: makers });
    add(takerId, taker, { token, qty: size, price: eff ?? tradePrice, taker: true }, taker.side ?? sideOf(trade.side));
  }
  return { ok: true, fills, skipped };
}

/**
 * Maker fills of a trade the trader made (`trader_side` "MAKER") on orders the
 * window never knew, where the maker order names the trade's owner: fills of
 * an order filled before the window opened, which only their fee still needs.
 */
export function namedMakerFills(trade: Rec): TradeFill[] {
  const owner = str(trade.trade_owner);
  const makers: unknown = trade.maker_orders;
  if (!owner || str(trade.trader_side).toUpperCase() !== 'MAKER' || !Array.isArray(makers)) return [];
  const token = str(trade.asset_id) || str(trade.token_id);
  const taken = sideOf(trade.side);
  const fills: TradeFill[] = [];
  for (const m of makers) {
    if (!isRec(m) || str(m.owner) !== owner || !str(m.order_id)) continue;
    const side = sideOf(m.side) ?? (taken === 'BUY' ? 'SELL' : taken === 'SELL' ? 'BUY' : null);
    const qty = amount(m.matched_amount);
    const at = price(m.price);
    if (!side || Number.isNaN(qty) || Number.isNaN(at)) continue;
    fills.push({
      orderId: str(m.order_id),
      token: str(m.asset_id) || str(m.token_id) || token,
      side,
      qty,
      price: at,
      taker: false,
    });
  }
  return fills;
}

type OrdersState = {
  pending: readonly PendingOrderRow[];
  serverOrders: readonly OpenOrderRow[];
  push: PushConfirmedRegistry;
  isMyOrder(id: string): boolean;
};

/**
 * The trader's order as the window's records hold it: its pending row, its
 * row in the last open-orders list, what the user channel confirmed, else
 * what `remembered` kept of it; null when the order is not the trader's.
 */
export function ownOrderIn(s: OrdersState, remembered: (id: string) => OwnOrder | undefined) {
  return (id: string): OwnOrder | null => {
    if (!s.isMyOrder(id)) return null;
    const p = s.pending.find((r) => r.id === id);
    if (p) return { side: p.side, size: p.original_size, token: p.asset_id || null };
    const row = s.serverOrders.find((o) => String(o.id) === id) ?? s.push.porId.get(id)?.ordem;
    if (row) {
      const size = amount(row.original_size ?? row.size);
      const side = sideOf(row.side);
      const token = row.asset_id || row.token_id || null;
      if (side) return { side, size: Number.isNaN(size) ? null : size, token };
    }
    return remembered(id) ?? UNKNOWN;
  };
}
