import { FEE_MATCH_TOL, OLD_LIVE_FILL_MS } from './constants';
import { within } from './numbers';
import type { FeeDescriptor, Fill, FillSeenEntry } from './records';
import type { LadderSide } from './projection';

/** A market's fee schedule from its raw descriptor; null when it has no usable rate. */
export function parseFeeDescriptor(raw: unknown): FeeDescriptor | null {
  if (typeof raw !== 'object' || raw === null) return null;
  const { r, e, to } = raw as Record<string, unknown>;
  if (typeof r !== 'number' || !Number.isFinite(r) || r <= 0) return null;
  return {
    r,
    e: typeof e === 'number' && Number.isFinite(e) && e > 0 ? e : 1,
    to: to !== false,
  };
}

/** The exchange's fee for a fill: size × r × (p(1 − p))^e, nothing for a maker where only takers pay. */
export function feeFor(size: number, price: number, d: FeeDescriptor | null | undefined, isTaker: boolean | undefined): number {
  if (!d || !Number.isFinite(size) || size <= 0) return 0;
  if (!(price > 0 && price < 1)) return 0;
  if (!isTaker && d.to) return 0;
  return size * d.r * Math.pow(price * (1 - price), d.e);
}

/** The fee of an order that takes at once; a lay buys the opposite token at 1 − p. */
export function takerFee(
  side: LadderSide,
  ladderPrice: number,
  size: number,
  d: FeeDescriptor | null | undefined,
): { fee: number; taker: true } {
  return { fee: feeFor(size, side === 'back' ? ladderPrice : 1 - ladderPrice, d, true), taker: true };
}

type FillsSeen = ReadonlyMap<string, FillSeenEntry> | Iterable<FillSeenEntry>;
const entriesOf = (seen: FillsSeen): FillSeenEntry[] => [
  ...(seen instanceof Map ? seen.values() : (seen as Iterable<FillSeenEntry>)),
];

/** Fees of the fills the ladder saw live. */
export function feeOfFillsSeen(fillsSeen: FillsSeen, d: FeeDescriptor | null | undefined): number {
  return entriesOf(fillsSeen).reduce((sum, f) => sum + feeFor(f.q, f.p, d, f.t), 0);
}

export interface FeeReconciliation {
  /** USDC. */
  total: number;
  /** USDC: server fills whose taker flag is known. */
  daCorretora: number;
  /** USDC: what the live fills add. */
  aoVivo: number;
  /** Counts of fills in each case. */
  casados: number;
  soltos: number;
  aguardandoLado: number;
  semLado: number;
  legado: number;
  velhos: number;
  desmentidos: number;
}

/**
 * Fees paid in a market, from the server's fills where they say taker or
 * maker and from the fills seen live where the server does not (yet) say.
 */
export function reconcileFees(
  restFills: readonly Fill[],
  fillsSeen: FillsSeen,
  d: FeeDescriptor | null | undefined,
  now: number,
): FeeReconciliation {
  const r: FeeReconciliation = {
    total: 0,
    daCorretora: 0,
    aoVivo: 0,
    casados: 0,
    soltos: 0,
    aguardandoLado: 0,
    semLado: 0,
    legado: 0,
    velhos: 0,
    desmentidos: 0,
  };
  for (const f of restFills) if (typeof f.taker === 'boolean') r.daCorretora += feeFor(f.size, f.price, d, f.taker);

  const matched = new Set<number>();
  const live = entriesOf(fillsSeen)
    .map((entry, i) => ({ entry, i }))
    .sort((a, b) => a.entry.em - b.entry.em || a.i - b.i);
  for (const { entry } of live) {
    if (!entry.a || !entry.s) {
      r.legado++;
      continue;
    }
    const side = entry.s.toUpperCase();
    const candidates: number[] = [];
    restFills.forEach((f, i) => {
      if (!matched.has(i) && f.asset === entry.a && f.side.toUpperCase() === side && within(f.size, entry.q, FEE_MATCH_TOL))
        candidates.push(i);
    });
    const byHash = entry.h ? candidates.find((i) => restFills[i].hash === entry.h) : undefined;
    const at = byHash ?? candidates[0];
    if (at === undefined) {
      if (now - entry.em > OLD_LIVE_FILL_MS) r.velhos++;
      else {
        r.soltos++;
        r.aoVivo += feeFor(entry.q, entry.p, d, entry.t);
      }
      continue;
    }
    matched.add(at);
    const server = restFills[at].taker;
    if (server === false && entry.t === true) {
      r.desmentidos++;
      r.aoVivo += feeFor(entry.q, entry.p, d, true);
    } else if (typeof server === 'boolean') {
      r.casados++;
    } else {
      r.aguardandoLado++;
      r.aoVivo += feeFor(entry.q, entry.p, d, entry.t);
    }
  }
  restFills.forEach((f, i) => {
    if (typeof f.taker !== 'boolean' && !matched.has(i)) r.semLado++;
  });
  r.total = r.daCorretora + r.aoVivo;
  return r;
}
