// The test peers' market channel speaks what both clients send: the
// interface's subscription frame and the native hub's sorted-key frames with
// their later subscribe and unsubscribe changes.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { WebSocket } from 'ws';
import { startPeers, type Peers } from '@peers/peers';

let peers: Peers;
beforeAll(async () => {
  peers = await startPeers();
  peers.state.market.setBook('1', { bids: [{ price: '0.4', size: '1' }] });
  peers.state.market.setBook('2', { asks: [{ price: '0.6', size: '1' }] });
});
afterAll(() => peers.stop());

function client(url: string) {
  const ws = new WebSocket(url);
  const frames: string[] = [];
  ws.on('message', (d) => frames.push(d.toString()));
  const opened = new Promise<void>((r, j) => (ws.on('open', () => r()), ws.on('error', j)));
  const next = async (n: number) => {
    await peers.until(() => frames.length >= n, 5_000, `${n} frames`);
    return frames.slice(0, n);
  };
  return { ws, frames, opened, next };
}

describe("the peers' market channel", () => {
  it('answers PING, sends the books of a hub subscription and follows its changes', async () => {
    const c = client(`${peers.url('clobWs', 'wss')}/ws/market`);
    await c.opened;
    c.ws.send('{"assets_ids":["1"],"type":"market"}');
    const [books] = await c.next(1);
    expect(JSON.parse(books)).toEqual([
      expect.objectContaining({ event_type: 'book', asset_id: '1', bids: [{ price: '0.4', size: '1' }] }),
    ]);
    c.ws.send('PING');
    expect((await c.next(2))[1]).toBe('PONG');
    c.ws.send('{"assets_ids":["2"],"operation":"subscribe"}');
    await c.next(3);
    c.ws.send('{"assets_ids":["1"],"operation":"unsubscribe"}');
    await peers.until(() => peers.openSockets('clobWs')[0]?.tokens.size === 1);
    peers.state.market.pushPriceChange('1', [{ price: '0.41', size: '2', side: 'BUY' }]);
    peers.state.market.pushPriceChange('2', [{ price: '0.59', size: '2', side: 'SELL' }]);
    const change = JSON.parse((await c.next(4))[3]);
    expect(change).toMatchObject({
      event_type: 'price_change',
      price_changes: [{ asset_id: '2', price: '0.59', size: '2', side: 'SELL' }],
    });
    expect(peers.openSockets('clobWs')[0].received).toEqual([
      '{"assets_ids":["1"],"type":"market"}',
      'PING',
      '{"assets_ids":["2"],"operation":"subscribe"}',
      '{"assets_ids":["1"],"operation":"unsubscribe"}',
    ]);
    c.ws.close();
  });

  it("central's order-book socket opens with the book in its events", async () => {
    peers.state.market.setBook('3', { asks: [{ price: '0.6', size: '1' }] });
    const c = client(`${peers.url('central', 'wss')}/srv1/ws/orderbook?token_id=3`);
    await c.opened;
    const [first] = await c.next(1);
    expect(JSON.parse(first)).toEqual({
      events: [
        {
          type: 'orderbook_update',
          snapshot: true,
          bids: [],
          asks: [{ price: '0.6', size: '1' }],
          last_trade_price: '0.5',
          tick_size: '0.01',
        },
      ],
    });
    expect(peers.requests.at(-1)).toMatchObject({ service: 'central', server: 'srv1', path: '/ws/orderbook', upgrade: true });
    c.ws.close();
  });

  it('serves the clock, the status page and the region check', async () => {
    const time = await (await fetch(`${peers.url('clob')}/time`)).text();
    expect(Number(time)).toBeGreaterThan(1_700_000_000);
    expect(await (await fetch(`${peers.url('status')}/summary.json`)).json()).toMatchObject({
      page: { status: 'UP' },
      activeIncidents: [],
    });
    expect(await (await fetch(`${peers.url('site')}/api/geoblock`)).json()).toMatchObject({ blocked: false });
  });
});
