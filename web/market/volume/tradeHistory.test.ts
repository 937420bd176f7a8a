import { describe, expect, it, vi } from 'vitest';
import { createTradeHistory, parseTradeRow } from './tradeHistory';

describe('trade rows', () => {
  it.each([
    [
      { asset: '7', price: '0.5', size: 2, timestamp: 1_700_000_000 },
      { asset: '7', price: 0.5, size: 2, timestamp: 1_700_000_000 },
    ],
    [
      { token_id: 8, price: 0.25, size: '1.5' },
      { asset: '8', price: 0.25, size: 1.5, timestamp: 0 },
    ],
    [
      { asset: '', token_id: '9', price: 'x', timestamp: 'later' },
      { asset: '', price: NaN, size: NaN, timestamp: 0 },
    ],
    ['junk', { asset: '', price: NaN, size: NaN, timestamp: 0 }],
  ])('%o', (raw, row) => {
    expect(parseTradeRow(raw)).toEqual(row);
  });
});

describe('shared history', () => {
  function setup() {
    let now = 0;
    const answers: ((v: unknown) => void)[] = [];
    const dataApi = vi.fn(() => new Promise<unknown>((r) => answers.push(r)));
    const h = createTradeHistory({ route: () => 'direct', dataApi, central: async () => [], log: () => {}, now: () => now });
    const answer = async (v: unknown) => {
      answers.shift()!(v);
      await new Promise((r) => setTimeout(r, 0));
    };
    return { h, dataApi, answer, at: (t: number) => (now = t) };
  }
  const page = { data: [{ asset: '1', price: 0.5, size: 1, timestamp: 1 }], pagination: { next_cursor: '' } };

  it('shares one request per condition for 60 s, pending or settled', async () => {
    const s = setup();
    const a = s.h.cachedTradeHistory('C');
    s.at(59_999);
    expect(s.h.cachedTradeHistory('C')).toBe(a);
    void s.h.cachedTradeHistory('D');
    await s.answer(page);
    expect(await a).toHaveLength(1);
    s.at(60_000);
    void s.h.cachedTradeHistory('C');
    expect(s.dataApi).toHaveBeenCalledTimes(3);
  });

  it('forgets a failed load at once', async () => {
    const s = setup();
    const a = s.h.cachedTradeHistory('C');
    await s.answer(Promise.reject(new Error('data-api 500')));
    expect(await a).toBeNull();
    void s.h.cachedTradeHistory('C');
    expect(s.dataApi).toHaveBeenCalledTimes(2);
  });
});
