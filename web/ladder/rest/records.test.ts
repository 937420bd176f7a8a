import { describe, expect, it } from 'vitest';
import { EXCHANGE_ACCEPTANCES, EXCHANGE_REFUSALS, UNREADABLE_ANSWERS } from './orderAnswerCases';
import {
  bindMessage,
  orderAnswerId,
  orderRefusalText,
  parseOrderAnswer,
  parseOrderById,
  readFills,
  readOrderAnswer,
  UnreadableOrderAnswer,
} from './records';

describe('order answers', () => {
  it.each([
    ['accepted', { success: true, orderID: '0x1', status: 'live' }, '0x1', null],
    ['without success counts as accepted', { id: 7 }, '7', null],
    ['ids in their order of precedence', { id: 'd', orderId: 'c', orderID: 'b', order_id: 'a', success: 'no' }, 'a', null],
    [
      'refused with errorMsg first',
      { success: false, error: 'e', errorMsg: 'not enough balance' },
      undefined,
      'not enough balance',
    ],
    ['refused with error', { success: false, errorMsg: '', error: 'tick' }, undefined, 'tick'],
    ['refused without a text', { success: false }, undefined, 'own text'],
    ['not an object', 'x', undefined, null],
  ])('%s', (_case, raw, id, refusal) => {
    const a = parseOrderAnswer(raw);
    expect(orderAnswerId(a)).toBe(id);
    expect(orderRefusalText(a, 'own text')).toBe(refusal);
  });

  it('keeps the amounts, status and trade ids, and drops fields of the wrong type', () => {
    expect(
      parseOrderAnswer({
        status: 'MATCHED',
        making_amount: '1.5',
        takingAmount: 3,
        tradeIDs: ['t1', 't2'],
        errorMsg: 5,
        orderID: { x: 1 },
      }),
    ).toEqual({ success: true, status: 'MATCHED', making_amount: '1.5', takingAmount: 3, tradeIDs: ['t1', 't2'] });
  });
});

describe('readOrderAnswer: the answer to an order just sent', () => {
  it.each(Object.entries(EXCHANGE_ACCEPTANCES))("the exchange's %s answer is an acceptance with its id", (_n, raw) => {
    const a = readOrderAnswer(raw);
    expect(orderRefusalText(a, 'own')).toBeNull();
    expect(orderAnswerId(a)).toBe(raw.orderID);
  });

  it.each(EXCHANGE_REFUSALS.filter(([, r]) => r.status < 300))("the exchange's %s is a refusal with its text", (_n, { body }) => {
    expect(orderRefusalText(readOrderAnswer(body), 'own')).toBe(body.errorMsg);
  });

  it.each(UNREADABLE_ANSWERS)('%s is unreadable, neither taken nor refused', (_n, raw) => {
    expect(() => readOrderAnswer(raw)).toThrow(UnreadableOrderAnswer);
  });
});

describe('parseOrderById', () => {
  it.each([
    [
      'the record itself',
      { status: 'LIVE', size_matched: '3', original_size: '10' },
      { status: 'LIVE', size_matched: '3', original_size: '10' },
    ],
    ['held under order', { order: { status: 'MATCHED', size: 4 } }, { status: 'MATCHED', size: '4' }],
    ['null', null, null],
  ])('%s', (_case, raw, expected) => {
    expect(parseOrderById(raw)).toEqual(expected);
  });
});

describe('readFills', () => {
  it('maps kept rows and drops unusable ones', () => {
    const rows = [
      { timestamp: 1700000000, asset: 'A', side: 'buy', size: '2', price: '0.4', transaction_hash: '0xh', taker: true },
      { time: '1700000001', token_id: 'B', side: 'SELL', size: 1, price: 0.6, hash: '0xg' },
      { asset: 'C', side: 'BUY', size: 1, price: 0.5, taker: 'yes' },
      { side: 'BUY', size: 1, price: 0.5 },
      { asset: 'D', side: 'BUY', size: 0, price: 0.5 },
      { asset: 'D', side: 'BUY', size: 'x', price: 0.5 },
      { asset: 'D', side: 'BUY', size: 1, price: 'x' },
      { asset: 'D', side: 'MERGE', size: 1, price: 0.5 },
      'not a row',
    ];
    expect(readFills(rows)).toEqual([
      { time: 1700000000, asset: 'A', side: 'BUY', size: 2, price: 0.4, hash: '0xh', taker: true },
      { time: 1700000001, asset: 'B', side: 'SELL', size: 1, price: 0.6, hash: '0xg' },
      { time: 0, asset: 'C', side: 'BUY', size: 1, price: 0.5 },
    ]);
  });
});

describe('bindMessage', () => {
  it('names the funder in lower case and the nickname trimmed and cut to 32 characters', () => {
    expect(bindMessage('0xAbCd', `  ${'n'.repeat(40)} `)).toBe(`Velatrix bind\nwallet: 0xabcd\nnickname: ${'n'.repeat(32)}`);
    expect(bindMessage('0xAbCd', '   ')).toBe('Velatrix bind\nwallet: 0xabcd\nnickname: ');
  });
});
