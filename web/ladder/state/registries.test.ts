import type { OpenOrderRow } from '@ladder/math/records';
import {
  acknowledgeStaleOrders,
  emptyPushRegistry,
  emptyStaleTracker,
  mergeVisibleOrders,
  pushOnlyOrders,
  rememberPushConfirmed,
  updateStaleOrders,
} from './registries';

const order = (id: string, original: string | number, matched: string | number = 0): OpenOrderRow => ({
  id,
  asset_id: 'T',
  side: 'BUY',
  price: '0.5',
  original_size: original,
  size_matched: matched,
});

describe('pushOnlyOrders', () => {
  const NOW = 1_000_000;
  it.each([
    { case: 'a live unlisted order is returned', o: order('a', 20), at: NOW, listed: [], dead: [], returned: true, kept: true },
    { case: 'a dead order is dropped', o: order('a', 20), at: NOW, listed: [], dead: ['a'], returned: false, kept: false },
    {
      case: 'a confirmation 300,000 ms old is kept',
      o: order('a', 20),
      at: NOW - 300_000,
      listed: [],
      dead: [],
      returned: true,
      kept: true,
    },
    {
      case: 'a confirmation older than 300,000 ms is dropped',
      o: order('a', 20),
      at: NOW - 300_001,
      listed: [],
      dead: [],
      returned: false,
      kept: false,
    },
    {
      case: 'an unlisted order with 4 shares left is dropped',
      o: order('a', 10, 6),
      at: NOW,
      listed: [],
      dead: [],
      returned: false,
      kept: false,
    },
    {
      case: 'a listed order with 4 shares left stays, unreturned',
      o: order('a', 10, 6),
      at: NOW,
      listed: ['a'],
      dead: [],
      returned: false,
      kept: true,
    },
    {
      case: 'a listed order is kept but not returned',
      o: order('a', 20),
      at: NOW,
      listed: ['a'],
      dead: [],
      returned: false,
      kept: true,
    },
    {
      case: '"8.04" less "3.04" is exactly 5 and stays',
      o: order('a', '8.04', '3.04'),
      at: NOW,
      listed: [],
      dead: [],
      returned: true,
      kept: true,
    },
    {
      case: 'unreadable amounts are dropped when unlisted',
      o: order('a', 'x'),
      at: NOW,
      listed: [],
      dead: [],
      returned: false,
      kept: false,
    },
  ])('$case', ({ o, at, listed, dead, returned, kept }) => {
    const reg = emptyPushRegistry();
    rememberPushConfirmed(reg, o, at);
    const out = pushOnlyOrders(reg, new Set(listed), new Set(dead), NOW);
    expect(out.map((x) => x.id)).toEqual(returned ? ['a'] : []);
    expect(reg.porId.has('a')).toBe(kept);
  });

  it('ignores an order event without an id', () => {
    const reg = emptyPushRegistry();
    rememberPushConfirmed(reg, { ...order('', 20) }, 0);
    expect(reg.porId.size).toBe(0);
  });
});

describe('mergeVisibleOrders', () => {
  const pendingRow = (id: string) => ({
    id,
    asset_id: 'T',
    price: 0.5,
    original_size: 10,
    size_matched: 0,
    side: 'BUY' as const,
    _pendingAt: 0,
  });

  it('lists the server orders, then push-only, then pending, each id once, cancelling hidden', () => {
    const out = mergeVisibleOrders({
      openOrders: [order('s1', 10), order('s2', 10), order('c', 10)],
      pushLive: [order('p1', 10), order('s1', 10)],
      pending: [pendingRow('r1'), pendingRow('p1'), pendingRow('s2')],
      cancelling: [
        { id: 'c', at: 0 },
        { id: 'r1', at: 0 },
      ],
      dead: new Set(),
    });
    expect(out.map((o) => o.id)).toEqual(['s1', 's2', 'p1']);
  });

  it('never shows a dead id, even when the server lists it again', () => {
    const out = mergeVisibleOrders({
      openOrders: [order('d', 10), order('s', 10)],
      pushLive: [order('d', 10)],
      pending: [pendingRow('d')],
      cancelling: [],
      dead: new Set(['d']),
    });
    expect(out.map((o) => o.id)).toEqual(['s']);
  });
});

describe('updateStaleOrders', () => {
  it('alerts once per episode, keeps blinking, and again a full threshold after acknowledgement', () => {
    const t = emptyStaleTracker();
    const steps: [number, string[], number][] = [
      // time, ids, threshold → expectations below
      [0, ['a'], 5_000],
      [4_999, ['a'], 5_000],
      [5_000, ['a', 'b'], 5_000],
      [6_000, ['a', 'b'], 5_000],
    ];
    const seen = steps.map(([now, ids, th]) => updateStaleOrders(t, ids, now, th));
    expect(seen.map((v) => [v.piscar, v.tocar, v.velhas])).toEqual([
      [false, false, []],
      [false, false, []],
      [true, true, ['a']],
      [true, false, ['a']],
    ]);
    acknowledgeStaleOrders(t, 6_000);
    expect(updateStaleOrders(t, ['a', 'b'], 10_999, 5_000).piscar).toBe(false);
    expect(updateStaleOrders(t, ['a', 'b'], 11_000, 5_000)).toEqual({ velhas: ['a', 'b'], piscar: true, tocar: true });
  });

  it('a threshold of 0 stops the blink and forgets the alert; an order gone and back starts afresh', () => {
    const t = emptyStaleTracker();
    updateStaleOrders(t, ['a'], 0, 1_000);
    expect(updateStaleOrders(t, ['a'], 1_000, 1_000).tocar).toBe(true);
    expect(updateStaleOrders(t, ['a'], 2_000, 0)).toEqual({ velhas: [], piscar: false, tocar: false });
    expect(t.avisou).toBe(false);
    updateStaleOrders(t, [], 3_000, 1_000);
    expect(updateStaleOrders(t, ['a'], 3_500, 1_000).piscar).toBe(false);
  });
});
