import { describe, expect, it } from 'vitest';
import { normalizeMarketMessage, readMarketFrame, subscriptionFrame } from './marketSocket';

const T = '111';
const O = '222';
const lvl = (price: string, size: string) => ({ price, size });

describe('normalizeMarketMessage', () => {
  it.each([
    [
      'an array with a book of this token and one of another',
      [
        {
          event_type: 'book',
          asset_id: T,
          bids: [lvl('0.4', '1')],
          asks: [lvl('0.5', '2')],
          tick_size: 0.01,
          last_trade_price: '0.45',
        },
        { event_type: 'book', asset_id: O, bids: [], asks: [] },
      ],
      [
        {
          type: 'orderbook_update',
          snapshot: true,
          bids: [lvl('0.4', '1')],
          asks: [lvl('0.5', '2')],
          tick_size: '0.01',
          last_trade_price: '0.45',
        },
      ],
    ],
    [
      'a book whose token is a number',
      { event_type: 'book', asset_id: 111, bids: 'x' },
      [{ type: 'orderbook_update', snapshot: true }],
    ],
    [
      "a price change over two tokens keeps this token's levels",
      {
        event_type: 'price_change',
        price_changes: [
          { asset_id: T, price: '0.4', size: '5', side: 'BUY' },
          { asset_id: O, price: '0.6', size: '5', side: 'SELL' },
          { asset_id: T, price: '0.5', size: '0', side: 'SELL' },
        ],
      },
      [{ type: 'orderbook_update', bids: [lvl('0.4', '5')], asks: [lvl('0.5', '0')] }],
    ],
    [
      'a price change of the other token only',
      { event_type: 'price_change', price_changes: [{ asset_id: O, price: '0.6', size: '5', side: 'SELL' }] },
      [],
    ],
    [
      'sides in exact case only, items lacking price, size or side dropped',
      {
        event_type: 'price_change',
        changes: [
          { price: '0.4', size: '5', side: 'buy' },
          { price: '0.4', size: '5', side: 'Sell' },
          { price: '0.4', side: 'BUY' },
          { size: '1', side: 'BUY' },
          { price: '0.4', size: '5', side: '' },
          { price: 0.41, size: 3, side: 'BUY' },
        ],
      },
      [{ type: 'orderbook_update', bids: [lvl('0.41', '3')], asks: [] }],
    ],
    [
      '"price_changes" before "changes"',
      {
        event_type: 'price_change',
        price_changes: [{ price: '0.1', size: '1', side: 'BUY' }],
        changes: [{ price: '0.2', size: '1', side: 'BUY' }],
      },
      [{ type: 'orderbook_update', bids: [lvl('0.1', '1')], asks: [] }],
    ],
    [
      'a trade without size',
      { event_type: 'last_trade_price', asset: T, price: 0.5, side: 'BUY' },
      [{ type: 'trade', price: '0.5', size: null, side: 'BUY' }],
    ],
    [
      'a tick change carrying only tick_size',
      { event_type: 'tick_size_change', tick_size: '0.001' },
      [{ type: 'tick_size_change', tick_size: '0.001' }],
    ],
    [
      'new_tick_size before tick_size',
      { event_type: 'tick_size_change', new_tick_size: '0.001', tick_size: '0.01' },
      [{ type: 'tick_size_change', tick_size: '0.001' }],
    ],
    [
      "an element without any id is the socket's own; asset_id before asset",
      [
        { event_type: 'last_trade_price', price: '0.3', size: '1', side: 'SELL' },
        { event_type: 'last_trade_price', asset_id: T, asset: O, price: '0.2', size: '1', side: 'SELL' },
      ],
      [
        { type: 'trade', price: '0.3', size: '1', side: 'SELL' },
        { type: 'trade', price: '0.2', size: '1', side: 'SELL' },
      ],
    ],
    ['other event types and non-objects', [{ event_type: 'new_market' }, 'x', null, 3], []],
    [
      "the exchange's timestamp is carried",
      { event_type: 'last_trade_price', price: '0.3', size: '1', side: 'SELL', timestamp: '1757908892351' },
      [{ type: 'trade', price: '0.3', size: '1', side: 'SELL', timestamp: 1757908892351 }],
    ],
  ])('%s', (_, message, expected) => {
    expect(normalizeMarketMessage(message, T)).toEqual(expected);
  });
});

describe('reading a frame', () => {
  it.each([
    ['PONG', 'direct', []],
    ['not json', 'indirect', []],
    [JSON.stringify({ events: [{ type: 'error', message: 'x' }] }), 'indirect', [{ type: 'error', message: 'x' }]],
    [JSON.stringify({ type: 'pong' }), 'indirect', []],
    [JSON.stringify({ events: 'x' }), 'indirect', []],
    [
      JSON.stringify({
        events: [
          null,
          {
            type: 'orderbook_update',
            snapshot: true,
            bids: [{ price: 0.5, size: '10' }, { price: {}, size: '1' }, 'x'],
            tick_size: 0.01,
          },
          { type: 'trade', price: '0.5', side: 'BUY' },
          { type: 'price_update', price: [0.5], size: '1' },
          { type: 'tick_size_change' },
          { type: 'unknown', price: '0.5' },
          { type: 'last_trade_price', price: '0.45', size: '3', side: 'SELL' },
        ],
      }),
      'indirect',
      [
        { type: 'orderbook_update', snapshot: true, bids: [{ price: '0.5', size: '10' }], tick_size: '0.01' },
        { type: 'trade', price: '0.5', size: null, side: 'BUY' },
        { type: 'last_trade_price', price: '0.45', size: '3', side: 'SELL' },
      ],
    ],
    [
      JSON.stringify({ event_type: 'tick_size_change', new_tick_size: '0.1' }),
      'direct',
      [{ type: 'tick_size_change', tick_size: '0.1' }],
    ],
  ] as const)('%s on the %s route', (text, route, expected) => {
    expect(readMarketFrame(text, route, T)).toEqual(expected);
  });

  it('subscribes with the token list and the channel name, in that order', () => {
    expect(subscriptionFrame(['1', '2'])).toBe('{"assets_ids":["1","2"],"type":"market"}');
  });
});
