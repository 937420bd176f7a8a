import { mergePositions, realizedFromActivity, tagTakerMaker } from './realizedActivity';
import type { DataApiTrade, Fill } from './records';

const trade = (t: number, side: string, size: number | string, price: number | string, asset = 'A'): DataApiTrade => ({
  type: 'TRADE',
  timestamp: t,
  asset,
  side,
  size,
  price,
});

describe('realizedFromActivity', () => {
  it('realizes a sale of more than is held only on what was held', () => {
    const r = realizedFromActivity([trade(1, 'BUY', 10, 0.4), trade(2, 'buy', '10', '0.6'), trade(3, 'SELL', 25, 0.7)]);
    expect(r.realized).toBeCloseTo(4, 9);
    expect(r).toMatchObject({ sizeBy: { A: 0 }, costBy: { A: 0 } });
    expect(r.aproximado).toBeUndefined();
  });

  it('walks rows oldest first, keeping the given order within one second', () => {
    const rows = [trade(5, 'SELL', 10, 0.5), trade(5, 'BUY', 10, 0.5), trade(2, 'BUY', 10, 0.4)];
    const r = realizedFromActivity(rows);
    expect(r.realized).toBeCloseTo(1, 9); // buy 0.4, sell 0.5, then buy again
    expect(r.sizeBy.A).toBe(10);
    expect(r.costBy.A).toBeCloseTo(5, 9);
  });

  it('reads `time` and `token_id` when `timestamp` and `asset` are absent', () => {
    const rows: DataApiTrade[] = [
      { time: 9, token_id: 'A', side: 'SELL', size: 5, price: 0.9 },
      { time: 1, token_id: 'A', side: 'BUY', size: 5, price: 0.5 },
    ];
    expect(realizedFromActivity(rows).realized).toBeCloseTo(2, 9);
  });

  it('a matched merge returns 1 USDC a pair and keeps the averages', () => {
    const r = realizedFromActivity([
      trade(1, 'BUY', 10, 0.4, 'A'),
      trade(2, 'BUY', 6, 0.5, 'B'),
      { type: 'merge', timestamp: 3, size: '6' },
    ]);
    expect(r.realized).toBeCloseTo(0.6, 9);
    expect(r.sizeBy).toEqual({ A: 4, B: 0 });
    expect(r.costBy.A).toBeCloseTo(1.6, 9);
    expect(r.aproximado).toBeUndefined();
  });

  it.each([
    ['only one token held', [trade(1, 'BUY', 10, 0.4, 'A')], 6],
    ['more than is held', [trade(1, 'BUY', 5, 0.4, 'A'), trade(1, 'BUY', 5, 0.5, 'B')], 6],
    ['a merge of nothing', [trade(1, 'BUY', 5, 0.4, 'A'), trade(1, 'BUY', 5, 0.5, 'B')], 0],
  ])('a merge with %s is approximate and changes nothing', (_, buys, m) => {
    const r = realizedFromActivity([...buys, { type: 'MERGE', timestamp: 2, size: m }]);
    expect(r).toEqual({ ...realizedFromActivity(buys), aproximado: true });
  });

  it('skips rows without a token, a positive size or a finite price', () => {
    const r = realizedFromActivity([
      { timestamp: 1, side: 'BUY', size: 5, price: 0.5 },
      trade(1, 'BUY', 0, 0.5),
      trade(1, 'BUY', '-1', 0.5),
      trade(1, 'BUY', 'x', 0.5),
      trade(1, 'BUY', 5, 'x'),
      trade(1, 'BUY', Infinity, 0.5),
    ]);
    expect(r).toEqual({ realized: 0, sizeBy: {}, costBy: {} });
  });
});

describe('mergePositions', () => {
  const activity = { sizeBy: { A: 10.01, B: 2, C: 0 }, costBy: { A: 5.005, B: 1, C: 0 } };
  it('takes the activity average where the activity accounts for the position', () => {
    expect(
      mergePositions(
        [
          { asset: 'A', size: '10', avgPrice: 0.45 },
          { token_id: 'B', size: 3, avg_price: 0.2 },
          { asset: 'C', size: 0, avgPrice: 0.3 },
          { asset: 'D', size: 1 },
        ],
        activity,
      ),
    ).toEqual([
      { token_id: 'A', size: '10', avg_price: 0.5 },
      { token_id: 'B', size: 3, avg_price: 0.2 },
      { token_id: 'C', size: 0, avg_price: 0.3 },
      { token_id: 'D', size: 1, avg_price: undefined },
    ]);
  });

  it('sizes that differ by more than 0.010000001 keep the row average', () => {
    const [row] = mergePositions([{ asset: 'A', size: 9.999, avgPrice: 0.45 }], activity);
    expect(row.avg_price).toBe(0.45);
  });
});

describe('tagTakerMaker', () => {
  const fill = (hash: string, size = 10): Fill => ({
    time: 1,
    asset: 'A',
    side: 'BUY',
    size,
    price: 0.5,
    hash,
  });
  const row = (hash: string, size: number | string = '10'): DataApiTrade => ({
    transaction_hash: hash,
    token_id: 'A',
    side: 'buy',
    size,
    price: '0.50',
  });

  it('counts keys as multisets: each trade tags one fill', () => {
    const fills = [fill('h1'), fill('h1'), fill('h1'), fill('h2')];
    const tagged = tagTakerMaker(fills, [row('h1'), row('h1', 10)], [row('h1')]);
    expect(tagged.map((f) => f.taker)).toEqual([true, false, undefined, undefined]);
    expect(fills[0].taker).toBeUndefined();
  });

  it('a taker trade missing from the full list still tags', () => {
    expect(tagTakerMaker([fill('h3'), fill('h3')], [], [row('h3')]).map((f) => f.taker)).toEqual([true, undefined]);
  });

  it('reads `asset` when a trade has no `token_id`', () => {
    const r: DataApiTrade = { transaction_hash: 'h1', asset: 'A', side: 'BUY', size: 10, price: 0.5 };
    expect(tagTakerMaker([fill('h1')], [r], [])[0].taker).toBe(false);
  });
});
