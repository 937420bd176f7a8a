import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LadderClock } from '@ladder/state/timers';
import { normaliseUserMessage, startUserChannel, type SocketLike, type UserChannelDeps } from './userChannel';

const clock: LadderClock = {
  now: () => Date.now(),
  set: (run, ms) => setTimeout(run, ms),
  clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

class FakeSocket {
  sent: string[] = [];
  closed = false;
  /** Answers every "PING" with "PONG", as the exchange does. */
  answers = false;
  onopen: SocketLike['onopen'] = null;
  onclose: SocketLike['onclose'] = null;
  onerror: SocketLike['onerror'] = null;
  onmessage: SocketLike['onmessage'] = null;
  constructor(readonly url: string) {}
  send(d: string) {
    this.sent.push(d);
    if (this.answers && d === 'PING') this.message('PONG');
  }
  close() {
    this.closed = true;
  }
  open() {
    this.onopen?.call(this as unknown as WebSocket, new Event('open'));
  }
  drop() {
    this.onclose?.call(this as unknown as WebSocket, new CloseEvent('close'));
  }
  message(data: string) {
    this.onmessage?.call(this as unknown as WebSocket, new MessageEvent('message', { data }));
  }
}

const CREDS = { key: 'k-1', secret: 'SECRET-PLANTED', passphrase: 'PASS-PLANTED' };

function setup(over: Partial<UserChannelDeps> = {}) {
  const sockets: FakeSocket[] = [];
  const statuses: string[] = [];
  const events: unknown[] = [];
  const deps: UserChannelDeps = {
    clock,
    random: () => 0.5,
    armed: async () => true,
    creds: async () => CREDS,
    exchangeUrl: 'wss://exchange.test/ws/user',
    ticket: async () => ({ ticket: 'a b' }),
    vendorUrl: (t) => `wss://vendor.test/ws/user?ticket=${encodeURIComponent(t)}`,
    openSocket: (url) => {
      const s = new FakeSocket(url);
      sockets.push(s);
      return s;
    },
    setStatus: (s) => statuses.push(s),
    onLive: vi.fn(),
    onEvents: (e) => events.push(...e),
    ...over,
  };
  return { deps, sockets, statuses, events, stop: () => {} };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('message forms', () => {
  const order = { event_type: 'order', id: 'o', asset_id: 'T', status: 'LIVE' };
  const trade = { event_type: 'trade', id: 't', token_id: 'T', status: 'MATCHED' };
  it.each([
    ['one exchange event', order, [['user_order', 'T', 'LIVE']]],
    [
      'a list',
      [order, trade],
      [
        ['user_order', 'T', 'LIVE'],
        ['user_trade', 'T', 'MATCHED'],
      ],
    ],
    ['wrapped', { type: 'trade', payload: trade }, [['user_trade', 'T', 'MATCHED']]],
    [
      'the vendor form',
      { type: 'user_order', token_id: 'T', status: 'LIVE', payload: { id: 'o' } },
      [['user_order', 'T', 'LIVE']],
    ],
    ['without a token', { event_type: 'order', id: 'o' }, []],
    ['unknown', { event_type: 'price_change' }, []],
  ])('%s', (_, raw, want) => {
    expect(normaliseUserMessage(raw).map((e) => [e.type, e.token_id, e.status])).toEqual(want);
  });
});

describe('the socket', () => {
  it('armed: sends the auth frame on open, PING every 10 s, none after a close', async () => {
    const t = setup();
    const stop = startUserChannel(t.deps);
    await vi.advanceTimersByTimeAsync(0);
    const s = t.sockets[0];
    expect(s.url).toBe('wss://exchange.test/ws/user');
    s.answers = true;
    s.open();
    expect(JSON.parse(s.sent[0])).toEqual({
      type: 'user',
      auth: { apiKey: 'k-1', secret: 'SECRET-PLANTED', passphrase: 'PASS-PLANTED' },
    });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(s.sent.slice(1)).toEqual(['PING', 'PING', 'PING']);
    expect(t.statuses).toEqual(['connecting', 'live']);
    s.drop();
    await vi.advanceTimersByTimeAsync(900);
    expect(s.sent).toHaveLength(4);
    stop();
  });

  it.each([
    ['an exchange socket that answers its PINGs stays', true, true, ['connecting', 'live'], 1],
    [
      'an exchange socket quiet for 25 s is given up, and another opened',
      true,
      false,
      ['connecting', 'live', 'connecting', 'connecting'],
      2,
    ],
    ["the vendor's socket, whose answers to PING are not known, stays", false, false, ['connecting', 'live'], 1],
  ])('%s', async (_name, armed, answers, statuses, opened) => {
    const t = setup({ armed: async () => armed });
    const stop = startUserChannel(t.deps);
    await vi.advanceTimersByTimeAsync(0);
    const s = t.sockets[0];
    s.answers = answers;
    s.open();
    await vi.advanceTimersByTimeAsync(31_500);
    expect(t.statuses).toEqual(statuses);
    expect(t.sockets).toHaveLength(opened);
    expect(s.closed).toBe(opened > 1);
    // A frame of the socket given up changes nothing.
    s.message(JSON.stringify({ event_type: 'order', asset_id: 'T' }));
    expect(t.events).toHaveLength(opened > 1 ? 0 : 1);
    stop();
  });

  it('backs off 1, 2, 4, 8, 15, 15 s with one timer however many closes', async () => {
    const t = setup({ random: () => 1 });
    const stop = startUserChannel(t.deps);
    await vi.advanceTimersByTimeAsync(0);
    const waits: number[] = [];
    for (let i = 0; i < 6; i++) {
      const s = t.sockets.at(-1)!;
      s.drop();
      s.drop();
      const before = t.sockets.length;
      let waited = 0;
      while (t.sockets.length === before) {
        await vi.advanceTimersByTimeAsync(100);
        waited += 100;
      }
      waits.push(waited);
      expect(t.sockets.length).toBe(before + 1);
    }
    expect(waits).toEqual([1_300, 2_300, 4_300, 8_300, 15_300, 15_300]);
    stop();
  });

  it('a failed ticket retries; an empty ticket opens no socket and sets no timer', async () => {
    const empty = setup({ armed: async () => false, ticket: async () => ({ ticket: '' }) });
    startUserChannel(empty.deps);
    await vi.advanceTimersByTimeAsync(0);
    expect(vi.getTimerCount()).toBe(0);
    expect(empty.sockets).toEqual([]);

    let calls = 0;
    const failing = setup({
      armed: async () => false,
      ticket: async () => (++calls === 1 ? Promise.reject(new Error('x')) : { ticket: 'a b' }),
    });
    const stop = startUserChannel(failing.deps);
    await vi.advanceTimersByTimeAsync(1_500);
    expect(failing.sockets.map((s) => s.url)).toEqual(['wss://vendor.test/ws/user?ticket=a%20b']);
    stop();
  });

  it('after a restart a late message of the old socket changes nothing', async () => {
    const t = setup();
    const stop = startUserChannel(t.deps);
    await vi.advanceTimersByTimeAsync(0);
    const old = t.sockets[0];
    old.open();
    const handler = old.onmessage;
    stop();
    expect(old.closed).toBe(true);
    expect(t.statuses.at(-1)).toBe('offline');
    const stop2 = startUserChannel(t.deps);
    await vi.advanceTimersByTimeAsync(0);
    handler?.call(
      old as unknown as WebSocket,
      new MessageEvent('message', { data: JSON.stringify({ event_type: 'order', asset_id: 'T' }) }),
    );
    old.message(JSON.stringify({ event_type: 'order', asset_id: 'T' }));
    expect(t.events).toEqual([]);
    t.sockets[1].open();
    t.sockets[1].message('not json');
    t.sockets[1].message(JSON.stringify({ event_type: 'order', asset_id: 'T' }));
    expect(t.events).toHaveLength(1);
    stop2();
  });
});
