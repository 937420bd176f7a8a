import { describe, expect, it } from 'vitest';
import documented from '@peers/samples/user_trade_docs_matched.json';
import { ownOrderIn, tradeFillsOf, type OwnOrder, type TradeFill } from './tradeFills';

const MAKER = documented.maker_orders[0].order_id;
const TAKER = documented.taker_order_id;
const TOKEN = documented.asset_id;
const resting: OwnOrder = { side: 'SELL', size: 10, token: TOKEN };
const mineOnly =
  (mine: Record<string, OwnOrder>) =>
  (id: string): OwnOrder | null =>
    mine[id] ?? null;

interface Case {
  name: string;
  trade: Record<string, unknown>;
  mine: Record<string, OwnOrder>;
  fills: Partial<TradeFill>[];
}

describe('the trader’s fills of a trade', () => {
  it.each<Case>([
    {
      name: 'the documented message: my resting order is the maker, its side is my order’s, never the taker’s BUY',
      trade: documented,
      mine: { [MAKER]: resting },
      fills: [{ orderId: MAKER, token: TOKEN, side: 'SELL', qty: 10, price: 0.57, taker: false }],
    },
    {
      name: 'a maker `side` in the frame yields to my order’s own side',
      trade: { ...documented, maker_orders: [{ ...documented.maker_orders[0], side: 'BUY' }] },
      mine: { [MAKER]: resting },
      fills: [{ orderId: MAKER, side: 'SELL', qty: 10, taker: false }],
    },
    {
      name: 'a maker order known only by id takes the frame’s maker `side`',
      trade: { ...documented, maker_orders: [{ ...documented.maker_orders[0], side: 'SELL' }] },
      mine: { [MAKER]: { side: null, size: null, token: null } },
      fills: [{ orderId: MAKER, token: TOKEN, side: 'SELL', qty: 10 }],
    },
    {
      name: 'my taker order books at the makers’ price, with its own side',
      trade: documented,
      mine: { [TAKER]: { side: 'BUY', size: 10, token: TOKEN } },
      fills: [{ orderId: TAKER, side: 'BUY', qty: 10, price: 0.57, taker: true }],
    },
    {
      name: 'trader_side TAKER names an order the window does not know yet as mine',
      trade: { ...documented, trader_side: 'TAKER' },
      mine: {},
      fills: [{ orderId: TAKER, side: 'BUY', qty: 10, taker: true }],
    },
    {
      name: 'trader_side MAKER books none of the taker',
      trade: { ...documented, trader_side: 'MAKER' },
      mine: { [TAKER]: { side: 'BUY', size: 10, token: TOKEN } },
      fills: [],
    },
    {
      name: 'a trade of nobody’s orders books nothing',
      trade: documented,
      mine: {},
      fills: [],
    },
  ])('$name', ({ trade, mine, fills }) => {
    const r = tradeFillsOf(trade, mineOnly(mine));
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    expect(r.fills).toHaveLength(fills.length);
    fills.forEach((f, i) => expect(r.fills[i]).toMatchObject(f));
  });

  it.each([
    ['maker_orders not a list', { maker_orders: 'x' }, 'maker_orders'],
    ['a maker entry that is not a record', { maker_orders: [1] }, 'maker_orders'],
    ['a size that is not a number', { size: 'lots' }, 'size'],
    ['a negative size', { size: '-5' }, 'size'],
    ['an infinite size', { size: 'Infinity' }, 'size'],
    ['a price of 1.5', { price: '1.5' }, 'price'],
    ['a maker price of 0', { maker_orders: [{ ...documented.maker_orders[0], price: '0' }] }, 'maker.price'],
    ['a maker amount of NaN', { maker_orders: [{ ...documented.maker_orders[0], matched_amount: 'NaN' }] }, 'matched_amount'],
  ])('a frame with %s is dropped', (_name, extra, motivo) => {
    const r = tradeFillsOf({ ...documented, ...extra }, mineOnly({ [MAKER]: resting }));
    expect(r).toEqual({ ok: false, motivo });
  });

  it('the probe’s frame books nothing: an unknown taker, 1e30 shares, makers not a list', () => {
    const probe = {
      event_type: 'trade',
      id: 't',
      asset_id: TOKEN,
      side: 'BUY',
      price: '0.4',
      size: '1e30',
      status: 'MATCHED',
      taker_order_id: '0xnone',
      maker_orders: 'x',
    };
    expect(tradeFillsOf(probe, mineOnly({}))).toEqual({ ok: false, motivo: 'maker_orders' });
    expect(tradeFillsOf({ ...probe, maker_orders: [] }, mineOnly({}))).toEqual({ ok: true, fills: [], skipped: [] });
  });

  it.each([
    ['my maker order', { maker_orders: [{ ...documented.maker_orders[0], matched_amount: '1e30' }], size: '1e30' }, MAKER],
    ['my taker order', { size: '1e30', maker_orders: [] }, TAKER],
  ])('more shares than %s holds are not booked', (_n, extra, id) => {
    const r = tradeFillsOf({ ...documented, ...extra }, mineOnly({ [id]: { side: 'BUY', size: 10, token: TOKEN } }));
    expect(r).toEqual({ ok: true, fills: [], skipped: [{ orderId: id, motivo: 'maiorQueOrdem' }] });
  });

  it('a maker order of mine with no side anywhere is skipped, not booked as the taker’s', () => {
    const r = tradeFillsOf(documented, mineOnly({ [MAKER]: { side: null, size: null, token: null } }));
    expect(r).toEqual({ ok: true, fills: [], skipped: [{ orderId: MAKER, motivo: 'lado' }] });
  });
});

describe('the window’s record of my order', () => {
  const base = { pending: [], serverOrders: [], push: { porId: new Map() }, isMyOrder: (id: string) => id !== 'x' };
  it.each([
    [
      'its pending row',
      {
        pending: [
          { id: 'o', asset_id: 'a', price: 0.5, original_size: 7, size_matched: 0, side: 'SELL' as const, _pendingAt: 0 },
        ],
      },
      { side: 'SELL', size: 7, token: 'a' },
    ],
    [
      'its row in the open-orders list, lower-case side',
      { serverOrders: [{ id: 'o', asset_id: 'a', side: 'buy', original_size: '12' }] },
      { side: 'BUY', size: 12, token: 'a' },
    ],
    [
      'what the user channel confirmed',
      { push: { porId: new Map([['o', { ordem: { id: 'o', token_id: 'b', side: 'SELL', size: '3' }, confirmadaEm: 0 }]]) } },
      { side: 'SELL', size: 3, token: 'b' },
    ],
    ['what order events told, once the rows are gone', {}, { side: 'BUY', size: 5, token: 'r' }],
  ])('comes from %s', (_n, over, want) => {
    const lookup = ownOrderIn({ ...base, ...over }, (id) => (id === 'o' ? { side: 'BUY', size: 5, token: 'r' } : undefined));
    expect(lookup('o')).toEqual(want);
  });

  it('is none for an order that is not mine, and all unknown for one known only by id', () => {
    const lookup = ownOrderIn(base, () => undefined);
    expect([lookup('x'), lookup('o')]).toEqual([null, { side: null, size: null, token: null }]);
  });
});
