import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { KEEPALIVE_MS } from '../marketSocket';
import priceChanges from '@peers/samples/ws_price_changes_docs.json';
import legacyChanges from '@peers/samples/ws_price_change_legacy_changes_docs.json';
import lastTrade from '@peers/samples/ws_last_trade_price_docs.json';
import { LivePriceFeed, livePriceStore, oddsText, readLivePrices, reconnectDelay, shownPrice } from './livePrices';

beforeEach(() => {
  vi.useFakeTimers();
  livePriceStore.getState().reset();
});
afterEach(() => vi.useRealTimers());

describe('live price store', () => {
  it('0.50 then 0.55 shows odds 1.82 with a green flash for 1 s', () => {
    const { setPrice } = livePriceStore.getState();
    setPrice('t', '0.50');
    expect(livePriceStore.getState().flashes.t).toBeUndefined();
    setPrice('t', '0.55');
    const s = livePriceStore.getState();
    expect(oddsText(shownPrice(s.prices.t, '0.1'))).toBe('1.82');
    expect(s.flashes.t).toBe('green');
    vi.advanceTimersByTime(999);
    expect(livePriceStore.getState().flashes.t).toBe('green');
    vi.advanceTimersByTime(1);
    expect(livePriceStore.getState().flashes.t).toBeNull();
  });

  it("a newer flash is not cleared by the older one's timer; a price that does not parse is ignored", () => {
    const { setPrice } = livePriceStore.getState();
    setPrice('t', '0.5');
    setPrice('t', '0.6');
    vi.advanceTimersByTime(600);
    setPrice('t', '0.4');
    vi.advanceTimersByTime(400);
    expect(livePriceStore.getState().flashes.t).toBe('red');
    setPrice('t', 'abc');
    expect(livePriceStore.getState().prices.t).toBe('0.4');
  });

  it.each([
    [undefined, '0.25', '4.00'],
    [undefined, undefined, '—'],
    ['1', '0.5', '1.00'],
    ['0', '0.5', '—'],
    ['1.5', undefined, '—'],
  ])('stored %s, catalogue %s → odds %s', (stored, cat, odds) => {
    expect(oddsText(shownPrice(stored, cat))).toBe(odds);
  });
});

it.each([
  ['one object', '{"event_type":"last_trade_price","asset_id":"a","price":"0.5"}', [{ assetId: 'a', price: '0.5' }]],
  [
    'a list, other kinds skipped',
    '[{"event_type":"book","asset_id":"a","price":"0.1"},{"event_type":"price_change","asset_id":"b","price":"0.2"}]',
    [{ assetId: 'b', price: '0.2' }],
  ],
  ['no top-level price', '{"event_type":"price_change","asset_id":"a","price_changes":[{"price":"0.3"}]}', []],
  ['empty asset', '{"event_type":"last_trade_price","asset_id":"","price":"0.5"}', []],
  ['not JSON', 'PONG', []],
])('frame reader: %s', (_n, text, want) => {
  expect(readLivePrices(text)).toEqual(want);
});

describe('the exchange’s documented frames', () => {
  const listChanges = JSON.stringify(priceChanges);
  const [first, second] = priceChanges.price_changes.map((c) => c.asset_id);
  it.each([
    ['the price_changes list: each item of a listed token', listChanges, [first], [{ assetId: first, price: '0.5' }]],
    ['both items listed', listChanges, [first, second], [first, second].map((assetId) => ({ assetId, price: '0.5' }))],
    ['no item listed', listChanges, ['other'], []],
    ['the legacy changes form carries no price of its own', JSON.stringify(legacyChanges), [legacyChanges.asset_id], []],
    ['last_trade_price', JSON.stringify(lastTrade), [lastTrade.asset_id], [{ assetId: lastTrade.asset_id, price: '0.456' }]],
  ])('%s', (_n, text, listed, want) => {
    expect(readLivePrices(text, new Set(listed))).toEqual(want);
  });
});

it('waits min(10 s, 500 ms × 2^k) plus up to 250 ms', () => {
  expect([0, 1, 4, 5, 9].map((k) => reconnectDelay(k, () => 0))).toEqual([500, 1000, 8000, 10_000, 10_000]);
  expect(reconnectDelay(0, () => 0.999)).toBeCloseTo(749.75);
});

class FakeSocket {
  static all: FakeSocket[] = [];
  readyState = 0;
  sent: string[] = [];
  closed = false;
  onopen: (() => void) | null = null;
  onmessage: ((e: { data: string }) => void) | null = null;
  onclose: (() => void) | null = null;
  constructor(readonly url: string) {
    FakeSocket.all.push(this);
  }
  send(t: string) {
    this.sent.push(t);
  }
  close() {
    this.closed = true;
  }
  open() {
    this.readyState = 1;
    this.onopen?.();
  }
  drop() {
    this.readyState = 3;
    this.onclose?.();
  }
}

describe('live price socket', () => {
  beforeEach(() => {
    FakeSocket.all = [];
  });
  const feed = (onPrice = vi.fn()) =>
    new LivePriceFeed({ open: (url) => new FakeSocket(url) as unknown as WebSocket, onPrice, random: () => 0, url: 'wss://x' });

  it('subscribes, keeps alive, reads prices and reconnects with back-off', () => {
    const onPrice = vi.fn();
    const f = feed(onPrice);
    f.follow(['a', 'b']);
    const ws = FakeSocket.all[0];
    ws.open();
    expect(ws.sent).toEqual([JSON.stringify({ assets_ids: ['a', 'b'], type: 'market' })]);
    vi.advanceTimersByTime(KEEPALIVE_MS);
    expect(ws.sent.at(-1)).toBe('PING');
    ws.onmessage?.({ data: '{"event_type":"last_trade_price","asset_id":"a","price":"0.55"}' });
    expect(onPrice).toHaveBeenCalledWith('a', '0.55');
    ws.drop();
    vi.advanceTimersByTime(499);
    expect(FakeSocket.all).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(FakeSocket.all).toHaveLength(2);
    FakeSocket.all[1].drop();
    vi.advanceTimersByTime(999);
    expect(FakeSocket.all).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(FakeSocket.all).toHaveLength(3);
    const sentBefore = ws.sent.length;
    vi.advanceTimersByTime(KEEPALIVE_MS);
    expect(ws.sent).toHaveLength(sentBefore);
  });

  it('keeps the socket for the same tokens, opens a new one for others, and none without tokens or after stop', () => {
    const f = feed();
    f.follow(['a', 'b']);
    f.follow(['a', 'b']);
    expect(FakeSocket.all).toHaveLength(1);
    f.follow(['b', 'a']);
    expect(FakeSocket.all).toHaveLength(2);
    expect(FakeSocket.all[0].closed).toBe(true);
    f.follow([]);
    expect(FakeSocket.all[1].closed).toBe(true);
    expect(FakeSocket.all).toHaveLength(2);
    f.follow(['c']);
    FakeSocket.all[2].drop();
    f.stop();
    vi.advanceTimersByTime(20_000);
    expect(FakeSocket.all).toHaveLength(3);
  });
});
