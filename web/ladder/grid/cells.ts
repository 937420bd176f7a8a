/**
 * What each cell of a ladder row shows, from the row's inputs and the four
 * numbers it reads from the book. No React here: the row draws these values
 * and its memo comparison compares them.
 */
import { formatCompact, formatDepth, formatVolume, signClass, type Sign } from '@app/format';
import { PNL_EPSILON, SIZE_EPSILON } from '../math/constants';
import { depthBars } from '../math/depth';
import { feeFor } from '../math/fees';
import type { ColumnId } from '../layout/columns';
import type { PriceGrid } from '../math/priceGrid';
import type { FeeDescriptor } from '../math/records';
import type { TrendMark } from '../math/trend';
import type { RowClicks, RowOrders } from '../state/derived';

export type MybetsSide = 'both' | 'back' | 'lay' | 'voo-back' | 'voo-lay';
export type OddState = 'mine-back' | 'mine-lay' | 'voo-back' | 'voo-lay' | 'ltp' | 'none';
export type BarZone = 'at' | 'up' | 'dn';

/** The row's inputs that decide its cells (handlers and layout aside). */
export interface RowInputs {
  price: number;
  bestBid: number;
  bestAsk: number;
  posSize: number;
  posAvg: number;
  oppSize: number;
  oppAvg: number;
  realizedPnl: number;
  pnlConhecido: boolean;
  feeSaida: FeeDescriptor | null | undefined;
  ordersByPrice: ReadonlyMap<number, RowOrders>;
  vooByPrice: ReadonlyMap<number, RowClicks>;
  trendByPrice: ReadonlyMap<number, readonly TrendMark[]>;
  currentPrice: number | null;
  stakeMode: boolean;
  swapDepth: boolean;
  pgrid: PriceGrid;
}

/** The row's four numbers from the book store, summed over its ticks. */
export interface RowBook {
  bid: number;
  ask: number;
  volume: number;
  dir: number;
}

/** The cells that do not depend on the row's book numbers. */
export interface RowFixedCells {
  trend: readonly TrendMark[];
  pnl: { text: string; sign: Sign; live: boolean };
  mybets: { side: MybetsSide | null; text: string; cancels: boolean };
  odd: { state: OddState; text: string; mine: boolean; cancels: boolean };
  zone: BarZone;
  /** How the best prices act on this row's depth: whether each side is dropped. */
  depthCut: { back: boolean; lay: boolean };
}

export interface DepthCell {
  text: string;
  /** Bar width, percent. */
  depth: number;
  empty: boolean;
}

export interface RowCells extends RowFixedCells {
  back: DepthCell;
  lay: DepthCell;
  vol: { text: string; dir: 'up' | 'dn' | null };
}

const NO_MARKS: readonly TrendMark[] = [];

/** The exit fee of a held position closed at p: on the net shares, at 1 − p when the opposite side is larger. */
export function exitFee(posSize: number, oppSize: number, p: number, fee: FeeDescriptor | null | undefined): number {
  if (!fee || !(posSize > 0 || oppSize > 0)) return 0;
  const net = posSize - oppSize;
  if (Math.abs(net) < SIZE_EPSILON) return 0;
  return net > 0 ? feeFor(net, p, fee, true) : feeFor(-net, 1 - p, fee, true);
}

function pnlCell(r: RowInputs): RowFixedCells['pnl'] {
  const p = r.price;
  const held = r.posSize > 0 || r.oppSize > 0;
  const shown = r.pnlConhecido && (held || Math.abs(r.realizedPnl) > PNL_EPSILON);
  if (!shown) return { text: '', sign: 'flat', live: held };
  const open = held ? r.posSize * (p - r.posAvg) + r.oppSize * (1 - p - r.oppAvg) : 0;
  const value = r.realizedPnl + open - exitFee(r.posSize, r.oppSize, p, held ? r.feeSaida : null);
  return { text: value.toFixed(Math.abs(value) >= 100 ? 0 : 2), sign: signClass(value), live: held };
}

/** Whether the best prices drop this row's bids (back) or asks (lay), as `depthBars` does. */
export function depthCutAt(p: number, bestBid: number, bestAsk: number): { back: boolean; lay: boolean } {
  const crossed = bestBid > 0 && bestAsk > 0 && bestAsk <= bestBid;
  if (crossed) return { back: false, lay: false };
  return { back: bestAsk > 0 && p >= bestAsk, lay: bestBid > 0 && p <= bestBid };
}

/** The row's cells apart from its book numbers; equal values draw an equal row. */
export function rowFixedCells(r: RowInputs): RowFixedCells {
  const p = r.price;
  const own = r.ordersByPrice.get(p);
  const voo = r.vooByPrice.get(p);
  const ownBack = (own?.backSize ?? 0) > 0;
  const ownLay = (own?.laySize ?? 0) > 0;
  const vooBack = !ownBack && (voo?.cliquesBack ?? 0) > 0;
  const vooLay = !ownLay && (voo?.cliquesLay ?? 0) > 0;
  const amount = (shares: number) => (r.stakeMode ? shares * p : shares);
  let a: number | null = null;
  if (ownBack) a = amount(own!.backSize);
  else if (ownLay) a = amount(own!.laySize);
  else if (vooBack) a = amount(voo!.back);
  else if (vooLay) a = amount(voo!.lay);
  const mine = ownBack || ownLay;
  const pending = vooBack || vooLay;

  let side: MybetsSide | null = null;
  if (ownBack && ownLay) side = 'both';
  else if (ownBack) side = 'back';
  else if (ownLay) side = 'lay';
  else if (vooBack) side = 'voo-back';
  else if (vooLay) side = 'voo-lay';

  const covers = r.currentPrice != null && r.pgrid.covers(p, r.currentPrice);
  let state: OddState = 'none';
  if (ownBack) state = 'mine-back';
  else if (ownLay) state = 'mine-lay';
  else if (vooBack) state = 'voo-back';
  else if (vooLay) state = 'voo-lay';
  else if (covers) state = 'ltp';

  const showsAmount = a != null && (mine || pending);
  const oddText = showsAmount ? `${r.stakeMode ? '$' : ''}${formatCompact(a!)}` : (1 / p).toFixed(r.pgrid.decimals(p));

  let zone: BarZone = 'dn';
  if (r.currentPrice != null) zone = covers ? 'at' : p < r.currentPrice ? 'up' : 'dn';

  return {
    trend: r.trendByPrice.get(p) ?? NO_MARKS,
    pnl: pnlCell(r),
    mybets: { side, text: showsAmount ? formatCompact(a!) : '', cancels: mine },
    odd: { state, text: oddText, mine: showsAmount, cancels: mine },
    zone,
    depthCut: depthCutAt(p, r.bestBid, r.bestAsk),
  };
}

/** Every cell of the row. */
export function rowCells(r: RowInputs, book: RowBook, fixed: RowFixedCells = rowFixedCells(r)): RowCells {
  const p = r.price;
  const d = depthBars(p, book.bid, book.ask, r.bestBid, r.bestAsk, r.stakeMode, r.swapDepth);
  const cell = (value: number, depth: number): DepthCell =>
    value > 0 ? { text: formatDepth(value), depth, empty: false } : { text: '', depth, empty: true };
  const volume = book.volume > 0 ? (r.stakeMode ? book.volume * p : book.volume) : 0;
  return {
    ...fixed,
    back: cell(d.backVal, d.backDepth),
    lay: cell(d.layVal, d.layDepth),
    vol: { text: formatVolume(volume), dir: book.dir > 0 ? 'up' : book.dir < 0 ? 'dn' : null },
  };
}

const sameMarks = (a: readonly TrendMark[], b: readonly TrendMark[]) =>
  a === b || (a.length === b.length && a.every((m, i) => m.slot === b[i].slot && m.dir === b[i].dir));

const sameDepth = (a: DepthCell, b: DepthCell) => a.text === b.text && a.depth === b.depth && a.empty === b.empty;

/** The values column `id` draws are the same in both rows' cells. */
export function sameCell(id: ColumnId, a: RowCells, b: RowCells): boolean {
  switch (id) {
    case 'trend':
      return sameMarks(a.trend, b.trend);
    case 'pnl':
      return a.pnl.text === b.pnl.text && a.pnl.sign === b.pnl.sign && a.pnl.live === b.pnl.live;
    case 'mybets':
      return a.mybets.side === b.mybets.side && a.mybets.text === b.mybets.text && a.mybets.cancels === b.mybets.cancels;
    case 'back':
    case 'lay':
      return sameDepth(a[id], b[id]);
    case 'odd':
      return (
        a.odd.state === b.odd.state && a.odd.text === b.odd.text && a.odd.mine === b.odd.mine && a.odd.cancels === b.odd.cancels
      );
    case 'vol':
      return a.vol.text === b.vol.text && a.vol.dir === b.vol.dir;
    case 'bar':
      return a.zone === b.zone;
  }
}

/** Two fixed cell sets draw the same row. */
export function sameFixedCells(a: RowFixedCells, b: RowFixedCells): boolean {
  return (
    sameMarks(a.trend, b.trend) &&
    a.pnl.text === b.pnl.text &&
    a.pnl.sign === b.pnl.sign &&
    a.pnl.live === b.pnl.live &&
    a.mybets.side === b.mybets.side &&
    a.mybets.text === b.mybets.text &&
    a.mybets.cancels === b.mybets.cancels &&
    a.odd.state === b.odd.state &&
    a.odd.text === b.odd.text &&
    a.odd.mine === b.odd.mine &&
    a.odd.cancels === b.odd.cancels &&
    a.zone === b.zone &&
    a.depthCut.back === b.depthCut.back &&
    a.depthCut.lay === b.depthCut.lay
  );
}
