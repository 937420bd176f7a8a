import { describe, expect, it } from 'vitest';
import {
  addFillSeen,
  algum,
  deleteFillSeen,
  failedQtyOf,
  matchedNetOfFailed,
  newFailedTradeLedger,
  newOwnTradeRegistry,
  recordFailedTrade,
  registrar,
  setFillSeenHash,
} from './ledger';

describe('failed-trade ledger', () => {
  it('a repeated FAILED adds once', () => {
    let l = newFailedTradeLedger();
    const first = recordFailedTrade(l, 'tr1', 'o1', 4);
    l = first.ledger;
    const again = recordFailedTrade(l, 'tr1', 'o1', 4);
    expect([first.recorded, again.recorded]).toEqual([true, false]);
    expect(failedQtyOf(again.ledger, 'o1')).toBe(4);
  });
  it.each([
    [4, 10, 6],
    [10, 10, 0],
    [12, 10, 0],
  ])('%i failed of %i matched counts %i', (failed, matched, net) => {
    const { ledger } = recordFailedTrade(newFailedTradeLedger(), 'tr', 'o', failed);
    expect(matchedNetOfFailed(ledger, 'o', matched)).toBe(net);
    expect(matchedNetOfFailed(ledger, 'other', matched)).toBe(matched);
  });
});

describe('fills seen and own trades', () => {
  const e = { q: 1, p: 0.5, t: true, em: 1 };
  it('adds once, sets a hash, deletes', () => {
    const m = addFillSeen(new Map(), 'k', e)!;
    expect(addFillSeen(m, 'k', { ...e, q: 2 })).toBeNull();
    const h = setFillSeenHash(m, 'k', '0xh')!;
    expect(h.get('k')).toEqual({ ...e, h: '0xh' });
    expect(setFillSeenHash(h, 'k', '0xh')).toBeNull();
    expect(deleteFillSeen(h, 'k')!.size).toBe(0);
  });
  it('own trades', () => {
    const r = registrar(newOwnTradeRegistry(), 'tr', 'MATCHED', 0);
    expect([algum(newOwnTradeRegistry(), 0), algum(r, 0)]).toEqual([false, true]);
  });
  it('an unsettled own trade is recent under a minute, and a settled one is forgotten', () => {
    const r = registrar(registrar(newOwnTradeRegistry(), 'tr', 'MATCHED', 0), 'tr', 'MINED', 30_000);
    expect([algum(r, 59_999), algum(r, 60_000)]).toEqual([true, false]);
    expect(algum(registrar(r, 'tr', 'CONFIRMED', 2_000), 2_000)).toBe(false);
    expect(algum(registrar(r, 'tr', 'FAILED', 2_000), 2_000)).toBe(false);
  });
});
