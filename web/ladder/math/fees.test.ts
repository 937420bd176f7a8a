import { feeFor, feeOfFillsSeen, parseFeeDescriptor, reconcileFees, takerFee } from './fees';
import type { FeeDescriptor, Fill, FillSeenEntry } from './records';

const D: FeeDescriptor = { r: 0.04, e: 1, to: true };

it.each([
  [{ r: 0.02 }, { r: 0.02, e: 1, to: true }],
  [
    { r: 0.02, e: 2, to: false },
    { r: 0.02, e: 2, to: false },
  ],
  [
    { r: 0.02, e: -1, to: 'no' },
    { r: 0.02, e: 1, to: true },
  ],
  [
    { r: 0.02, e: NaN },
    { r: 0.02, e: 1, to: true },
  ],
  [{ r: '0.02' }, null],
  [{ r: 0 }, null],
  [{ r: Infinity }, null],
  [{}, null],
  [null, null],
  ['0.02', null],
])('parseFeeDescriptor(%o) = %o', (raw, d) => {
  expect(parseFeeDescriptor(raw)).toEqual(d);
});

describe('feeFor', () => {
  it.each([
    ['a taker inside the range', 100, 0.5, D, true, 1],
    ['price 0', 100, 0, D, true, 0],
    ['price 1', 100, 1, D, true, 0],
    ['a maker when only takers pay', 100, 0.5, D, false, 0],
    ['a maker when makers pay too', 100, 0.5, { ...D, to: false }, false, 1],
    ['the exponent', 100, 0.5, { ...D, e: 2 }, true, 0.25],
    ['no descriptor', 100, 0.5, null, true, 0],
    ['a size that is not positive', -5, 0.5, D, true, 0],
    ['a size that is not finite', Infinity, 0.5, D, true, 0],
  ])('%s', (_, size, price, d, taker, fee) => {
    expect(feeFor(size, price, d, taker)).toBeCloseTo(fee, 12);
  });

  it('takerFee charges a lay at 1 − the ladder price', () => {
    expect(takerFee('lay', 0.7, 100, D).fee).toBeCloseTo(100 * 0.04 * 0.21, 12);
    expect(takerFee('back', 0.7, 100, D)).toEqual({ fee: feeFor(100, 0.7, D, true), taker: true });
  });
});

describe('fees of fills seen and reconciliation', () => {
  const NOW = 1_700_000_000_000;
  const server = (asset: string, side: 'BUY' | 'SELL', size: number, price: number, taker?: boolean, hash?: string): Fill => ({
    time: 1,
    asset,
    side,
    size,
    price,
    ...(taker === undefined ? {} : { taker }),
    ...(hash ? { hash } : {}),
  });
  const seen = (o: Partial<FillSeenEntry>): FillSeenEntry => ({
    q: 10,
    p: 0.5,
    t: true,
    a: 'A',
    s: 'BUY',
    em: NOW - 1000,
    ...o,
  });

  it('feeOfFillsSeen sums each entry at its own taker flag', () => {
    const entries = new Map([
      ['t1:o1', seen({})],
      ['t2:o1', seen({ t: false })],
      ['t3:o2', seen({ q: 5, p: 0.4 })],
    ]);
    expect(feeOfFillsSeen(entries, D)).toBeCloseTo(0.1 + 0.048, 12);
  });

  it('fills every bucket from one fixture', () => {
    const rest = [
      server('A', 'BUY', 10, 0.5, true, 'h1'), // casado with the unhashed live entry
      server('A', 'BUY', 10, 0.5, false, 'h2'), // the live entry with h2 says taker: desmentido
      server('A', 'SELL', 5, 0.4), // no flag, seen live: aguardandoLado
      server('B', 'BUY', 7, 0.3), // no flag, never seen live: semLado
      server('A', 'BUY', 20, 0.5, false), // maker on both sides: casado
    ];
    const live = new Map([
      ['k2', seen({ q: 10.0005, em: NOW - 900 })],
      ['k1', seen({ h: 'h2', em: NOW - 950 })],
      ['k3', seen({ s: 'SELL', q: 5, p: 0.4, em: NOW - 800 })],
      ['k4', seen({ q: 20, t: false, em: NOW - 700 })],
      ['k5', seen({ a: 'C', q: 3, em: NOW - 600_000 })],
      ['k6', seen({ a: 'C', q: 3, em: NOW - 600_001 })],
      ['k7', { q: 1, p: 0.5, t: true, em: NOW - 10 }],
    ]);
    const r = reconcileFees(rest, live, D, NOW);
    expect({ ...r, total: 0, daCorretora: 0, aoVivo: 0 }).toEqual({
      total: 0,
      daCorretora: 0,
      aoVivo: 0,
      casados: 2,
      desmentidos: 1,
      aguardandoLado: 1,
      soltos: 1,
      velhos: 1,
      legado: 1,
      semLado: 1,
    });
    expect(r.daCorretora).toBeCloseTo(0.1, 12);
    expect(r.aoVivo).toBeCloseTo(0.1 + 0.048 + 0.03, 12);
    expect(r.total).toBeCloseTo(r.daCorretora + r.aoVivo, 12);
  });

  it('takes live entries in the order they were seen', () => {
    // Two live entries compete for one server fill: the earlier one gets it,
    // although it is old enough to be dropped had it stayed unmatched.
    const rest = [server('A', 'BUY', 10, 0.5)];
    const live = new Map([
      ['late', seen({ em: NOW - 100, t: false })],
      ['early', seen({ em: NOW - 700_000, t: true })],
    ]);
    const r = reconcileFees(rest, live, D, NOW);
    expect([r.aguardandoLado, r.soltos, r.velhos]).toEqual([1, 1, 0]);
    expect(r.aoVivo).toBeCloseTo(0.1, 12);
  });
});
