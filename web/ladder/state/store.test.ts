import { rememberPushConfirmed } from './registries';
import { createLadderWindowStore, type FailedTradeLedger } from './store';
import * as own from './ownOrders';
import { claimedSize, countedIn, countedSize, seedOwnOrders } from './testing';

function makeStore(failed: Record<string, number> = {}) {
  const logDiag = vi.fn();
  const store = createLadderWindowStore({
    logDiag,
    matchedNetOfFailed: (_l: FailedTradeLedger, id: string, matched: number) => {
      const f = failed[id] ?? 0;
      return f > 0 ? (matched - f > 0.01 ? matched - f : 0) : matched;
    },
  });
  return { store, logDiag, s: () => store.getState() };
}

describe('seedUnplacedOrder', () => {
  it.each([
    { case: 'an unknown order with 10 matched books 10', steps: ['10'], counted: 10 },
    { case: 'an unknown order with 0, later 5: seeded at 0, so the 5 still count', steps: ['0', '5'], counted: 0 },
    { case: 'the failed trades are taken off the seed', steps: ['10'], failed: 4, counted: 6 },
  ])('$case', ({ steps, failed, counted }) => {
    const { s } = makeStore(failed ? { o: failed } : {});
    for (const m of steps) s().seedUnplacedOrder({ id: 'o', size_matched: m });
    expect(countedIn(s(), 'o')).toBe(counted);
    expect(own.ownOrder(s(), 'o')?.matchedByTrades).toBe(counted);
    expect(s().isMyOrder('o')).toBe(true);
  });

  it.each([
    {
      case: 'an order this window placed is not seeded',
      mine: (store: ReturnType<typeof makeStore>['store']) => seedOwnOrders(store, { mine: ['o'] }),
      counted: undefined,
    },
    {
      case: 'a larger counted value is kept',
      mine: (store: ReturnType<typeof makeStore>['store']) => seedOwnOrders(store, { counted: { o: 12 } }),
      counted: 12,
    },
  ])('$case', ({ mine, counted }) => {
    const { s, store } = makeStore();
    mine(store);
    s().seedUnplacedOrder({ id: 'o', size_matched: '10' });
    expect(countedIn(s(), 'o')).toBe(counted);
    expect(own.isClaimed(s(), 'o')).toBe(true);
  });
});

it('markDead adds the id once, forgets its push confirmation and logs it cut', () => {
  const { s, logDiag } = makeStore();
  rememberPushConfirmed(s().push, { id: 'order-123456', original_size: '10' }, 0);
  s().markDead('order-123456');
  s().markDead('order-123456');
  expect(own.isDead(s(), 'order-123456')).toBe(true);
  expect(s().push.porId.size).toBe(0);
  expect(logDiag.mock.calls).toEqual([['ordem.morta', { id: '123456' }]]);
});

it('a new market clears the dead ids and registries and seeds from the P&L cache', () => {
  const { s } = makeStore();
  s().markDead('d');
  s().seedUnplacedOrder({ id: 'o', size_matched: '3' });
  s().setFunder('0xabc');
  rememberPushConfirmed(s().push, { id: 'p', original_size: '10' }, 0);
  s().stale.desde.set('p', 0);
  const position = { size: 5, avgPrice: 0.4, oppSize: 0, oppAvg: 0 };
  s().resetForMarket({ position, realized: 1.5, approx: true });
  expect([own.deadIds(s()).size, countedSize(s()), claimedSize(s()), s().push.porId.size, s().stale.desde.size]).toEqual([
    0, 0, 0, 0, 0,
  ]);
  expect([s().funder, s().position, s().realized, s().approx, s().pnlKnown]).toEqual([null, position, 1.5, true, true]);
  s().resetForMarket(null);
  expect([s().position, s().realized, s().pnlKnown]).toEqual([null, 0, false]);
});

it('logs the shown position only when the trader would see it change', () => {
  const { s, logDiag } = makeStore();
  const p = (size: number, avgPrice: number) => ({ size, avgPrice, oppSize: 0, oppAvg: 0 });
  s().setPosition(p(10, 0.5));
  s().setPosition(p(10.005, 0.5002));
  s().setPosition(p(12, 0.5));
  s().setPosition(null);
  expect(logDiag.mock.calls.map(([, d]) => [d.de?.back ?? null, d.para?.back ?? null])).toEqual([
    [null, 10],
    [10.005, 12],
    [12, null],
  ]);
});
