import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { WebSocket } from 'ws';
import { startPeers, type Peers } from '@peers/peers';
import { systemClock } from '@ladder/state/timers';
import { startUserChannel, type SocketLike, type UserChannelDeps, type UserEvent } from './userChannel';

// The user channel against the loopback exchange and vendor's server, which
// check the auth frame and the ticket for real.
const KEY = { apiKey: 'k-0001', secret: 'c2VjcmV0', passphrase: 'pass-0001', address: '0xabc' };
const TOKEN = '71321045679252212594626385532706912750332728571942532289631379312455583992563';

let peers: Peers;
beforeAll(async () => {
  peers = await startPeers();
});
afterAll(() => peers.stop());
beforeEach(() => {
  peers.reset();
  peers.state.account.apiKeys.clear();
  peers.state.account.apiKeys.set(KEY.address, KEY);
  const u = peers.state.userChannel;
  u.byApiKey.clear();
  u.byTicket.clear();
  u.tickets.length = 0;
  u.nextTicket = null;
  u.lastRefusal = null;
});

function run(over: Partial<UserChannelDeps>) {
  const statuses: string[] = [];
  const events: UserEvent[] = [];
  const stop = startUserChannel({
    clock: systemClock,
    random: () => 0,
    armed: async () => true,
    creds: async () => ({ key: KEY.apiKey, secret: KEY.secret, passphrase: KEY.passphrase }),
    exchangeUrl: `${peers.url('clobWs', 'wss')}/ws/user`,
    ticket: async () => (await fetch(`${peers.centralApi()}/auth/ws-ticket`, { method: 'POST' })).json(),
    vendorUrl: (t) => `${peers.url('central', 'wss')}/ws/user?ticket=${encodeURIComponent(t)}`,
    openSocket: (url) => new WebSocket(url) as unknown as SocketLike,
    setStatus: (s) => statuses.push(s),
    onLive: () => {},
    onEvents: (e) => events.push(...e),
    ...over,
  });
  return { stop, statuses, events };
}

const orderFrame = {
  event_type: 'order',
  id: '0xo1',
  asset_id: TOKEN,
  side: 'BUY',
  price: '0.5',
  size_matched: '0',
  original_size: '10',
  status: 'LIVE',
  type: 'PLACEMENT',
};

describe('user channel against the peers', () => {
  it("the exchange accepts the auth frame and pushes the trader's events", async () => {
    const r = run({});
    await vi.waitFor(() => expect(peers.state.userChannel.byApiKey.get(KEY.apiKey)?.length).toBe(1));
    expect(r.statuses).toEqual(['connecting', 'live']);
    peers.state.userChannel.push(KEY.apiKey, [orderFrame]);
    await vi.waitFor(() => expect(r.events.map((e) => [e.type, e.status])).toEqual([['user_order', 'LIVE']]));
    r.stop();
  });

  it('wrong credentials are closed and the channel goes back to connecting', async () => {
    const r = run({ creds: async () => ({ key: KEY.apiKey, secret: 'wrong', passphrase: KEY.passphrase }) });
    await vi.waitFor(() => expect(peers.state.userChannel.lastRefusal).toBe('wrong credentials'));
    await vi.waitFor(() => expect(r.statuses.slice(0, 3)).toEqual(['connecting', 'live', 'connecting']));
    r.stop();
  });

  it('the vendor route: a ticket, then its socket; an empty ticket opens none', async () => {
    const r = run({ armed: async () => false });
    await vi.waitFor(() => expect(peers.state.userChannel.tickets).toHaveLength(1));
    const ticket = peers.state.userChannel.tickets[0];
    await vi.waitFor(() => expect(peers.state.userChannel.byTicket.get(ticket)?.length).toBe(1));
    peers.state.userChannel.push(ticket, { type: 'user_trade', token_id: TOKEN, status: 'MATCHED', payload: { id: 'tr1' } });
    await vi.waitFor(() => expect(r.events.map((e) => e.type)).toEqual(['user_trade']));
    r.stop();

    peers.state.userChannel.nextTicket = '';
    const empty = run({ armed: async () => false });
    await vi.waitFor(() => expect(peers.find('central', 'POST', '/auth/ws-ticket').length).toBe(2));
    await new Promise((res) => setTimeout(res, 300));
    expect(peers.requests.filter((q) => q.upgrade && q.service === 'central')).toHaveLength(1);
    empty.stop();
  });

  it("a scripted fill moves the order for its reads and pushes the exchange's frames", async () => {
    const id = `0x${'ab'.repeat(32)}`;
    peers.state.account.orders.set(id, {
      order: { tokenId: TOKEN, side: 'BUY', makerAmount: '5200000', takerAmount: '10000000' },
      owner: KEY.apiKey,
    });
    const r = run({});
    await vi.waitFor(() => expect(peers.state.userChannel.byApiKey.get(KEY.apiKey)?.length).toBe(1));
    const f = peers.state.userChannel.fill(id, 10, 0.51, 'tr-1');
    expect(peers.state.account.orders.get(id)).toMatchObject({ matched: 10, status: 'MATCHED' });
    peers.state.userChannel.push(KEY.apiKey, f.trade('MATCHED'));
    peers.state.userChannel.push(KEY.apiKey, f.order);
    peers.state.userChannel.push(KEY.apiKey, f.trade('MINED'));
    await vi.waitFor(() => expect(r.events).toHaveLength(3));
    expect(r.events.map((e) => [e.type, e.status, e.payload.size_matched ?? e.payload.size])).toEqual([
      ['user_trade', 'MATCHED', '10'],
      ['user_order', 'MATCHED', '10'],
      ['user_trade', 'MINED', '10'],
    ]);
    expect(r.events[2].payload.transaction_hash).toMatch(/^0x[0-9a-f]{64}$/);
    r.stop();
  });

  it('a maker fill and the order frames of every type come in the exchange’s live shapes', async () => {
    const id = `0x${'cd'.repeat(32)}`;
    peers.state.account.orders.set(id, {
      order: { tokenId: TOKEN, side: 'SELL', makerAmount: '10000000', takerAmount: '5700000' },
      owner: KEY.apiKey,
    });
    const r = run({});
    await vi.waitFor(() => expect(peers.state.userChannel.byApiKey.get(KEY.apiKey)?.length).toBe(1));
    const bare = peers.state.userChannel.fill(id, 4, 0.57, 'tr-m1', { as: 'maker' });
    const sided = peers.state.userChannel.fill(id, 6, 0.57, 'tr-m2', { as: 'maker', makerSide: true });
    for (const frame of [bare.placement, bare.trade('MATCHED'), sided.trade('MATCHED'), sided.order, sided.cancellation])
      peers.state.userChannel.push(KEY.apiKey, frame);
    await vi.waitFor(() => expect(r.events).toHaveLength(5));
    expect(r.events.map((e) => [e.type, e.status, e.payload.type])).toEqual([
      ['user_order', '', 'PLACEMENT'],
      ['user_trade', 'MATCHED', 'TRADE'],
      ['user_trade', 'MATCHED', 'TRADE'],
      ['user_order', 'MATCHED', 'UPDATE'],
      ['user_order', 'CANCELED', 'CANCELLATION'],
    ]);
    const [, t1, t2] = r.events.map((e) => e.payload);
    for (const t of [t1, t2]) {
      expect(t).toMatchObject({ side: 'BUY', match_time: expect.any(String) });
      expect(t).not.toHaveProperty('trader_side');
      expect(t.taker_order_id).not.toBe(id);
    }
    expect(t1.maker_orders).toEqual([expect.not.objectContaining({ side: expect.anything() })]);
    expect(t2.maker_orders).toEqual([expect.objectContaining({ order_id: id, side: 'SELL', matched_amount: '6' })]);
    r.stop();
  });
});
