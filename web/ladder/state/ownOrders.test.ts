import * as own from './ownOrders';
import type { PendingOrderRow } from './records';

const row = (id: string, matched = 0): PendingOrderRow => ({
  id,
  asset_id: 'TOK',
  price: 0.5,
  original_size: 10,
  size_matched: matched,
  side: 'BUY',
  _pendingAt: 0,
});
const at = (orders: own.OwnOrders) => ({ ownOrders: orders });

describe('own orders', () => {
  it('an answer after the exchange id was heard of joins the two: one record, its count kept, the buy moved over', () => {
    let o = own.setInFlightBuy(own.emptyOwnOrders(), 'voo_1', { token: 'TOK', size: 10, at: 0 });
    // The user channel told of the order before its answer came.
    o = own.count(o, '0xa', 4);
    o = own.transition(o, '0xa', { kind: 'matched', full: false });
    o = own.acknowledge(o, 'voo_1', '0xa');
    const s = at(o);
    expect([...o.keys()]).toEqual(['0xa']);
    expect([own.countedOf(s, '0xa'), own.statusOf(s, '0xa'), [...own.inFlightBuys(s).keys()]]).toEqual([4, 'resting', ['0xa']]);
  });

  it('an answer without an id leaves the temporary record as it was', () => {
    const o = own.reserve(own.emptyOwnOrders(), { id: 'tmp_1', token: 'TOK', size: 10, at: 0 });
    const s = at(own.answerReservation(o, 'tmp_1', undefined));
    expect(own.sellReservations(s)).toEqual([{ id: 'tmp_1', token: 'TOK', size: 10, at: 0, answered: true }]);
  });

  it('keeps the rows in the order they were added, a changed row in its place, a re-added one last', () => {
    let o = own.addPending(own.addPending(own.addPending(own.emptyOwnOrders(), row('a')), row('b')), row('c'));
    o = own.updatePending(o, 'a', row('a', 3));
    o = own.addPending(o, row('b'));
    expect(own.pendingRows(at(o)).map((r) => [r.id, r.size_matched])).toEqual([
      ['a', 3],
      ['c', 0],
      ['b', 0],
    ]);
  });

  it('a view stays the same array while what it shows is unchanged, so selectors over it do not recompute', () => {
    const o = own.addPending(own.emptyOwnOrders(), row('a'));
    const before = own.pendingRows(at(o));
    expect(own.pendingRows(at(own.count(o, 'a', 2)))).toBe(before);
    expect(own.pendingRows(at(own.addPending(o, row('b'))))).not.toBe(before);
  });

  it('a record left holding nothing is forgotten, a dead one is kept', () => {
    let o = own.setInFlightBuy(own.emptyOwnOrders(), 'voo_1', { token: 'TOK', size: 10, at: 0 });
    o = own.refuse(o, 'voo_1');
    o = own.markDead(o, '0xd');
    expect([[...o.keys()], own.isDead(at(o), '0xd'), own.statusOf(at(o), '0xd')]).toEqual([['0xd'], true, 'dead']);
  });

  it('follows a cancel: asked, failed and shown again resting, asked again, done', () => {
    let o = own.transition(own.claim(own.emptyOwnOrders(), '0xc'), '0xc', { kind: 'listed' });
    const seen: unknown[] = [];
    const look = () => seen.push([own.statusOf(at(o), '0xc'), own.cancellingEntries(at(o)).length]);
    o = own.markCancelledByMe(own.hideCancelling(o, ['0xc'], 1), ['0xc']);
    look();
    o = own.cancelFailed(o, ['0xc']);
    look();
    o = own.markDead(own.markCancelledByMe(o, ['0xc']), '0xc');
    look();
    expect(seen).toEqual([
      ['cancelling', 1],
      ['resting', 0],
      ['dead', 0],
    ]);
  });
  it.each([
    ['the oldest unanswered buy of that token, price and size', {}, 'voo_1'],
    ['not a buy at another price', { price: '0.51' }, null],
    ['not a buy of another size', { original_size: '12' }, null],
    ['not a sale', { side: 'SELL' }, null],
    ['not a buy of the other token', { asset_id: 'OPP' }, null],
  ])('a listed order an unanswered buy may be: %s', (_case, over, tied) => {
    let o = own.setInFlightBuy(own.emptyOwnOrders(), 'voo_1', { token: 'TOK', size: 10, at: 1 }, 0.5);
    o = own.setInFlightBuy(o, 'voo_2', { token: 'TOK', size: 10, at: 2 }, 0.5);
    // An answered buy is already its order and is never taken for another.
    o = own.acknowledge(own.setInFlightBuy(o, 'voo_0', { token: 'TOK', size: 10, at: 0 }, 0.5), 'voo_0', '0xacked');
    const after = own.tieUnansweredBuy(o, {
      id: '0xl',
      side: 'BUY',
      asset_id: 'TOK',
      price: '0.5',
      original_size: '10',
      ...over,
    });
    const left = ['voo_1', 'voo_2'].filter((k) => !after.has(k));
    expect(left).toEqual(tied ? [tied] : []);
    expect(own.statusOf({ ownOrders: after }, '0xl')).toBe(tied ? 'resting' : null);
  });
});
