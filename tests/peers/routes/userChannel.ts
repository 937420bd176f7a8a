import { randomBytes } from 'node:crypto';
import { definePeerModule } from '../registry';
import type { PeerSocket } from '../peerSocket';
import { heldRow } from './account';

declare module '../peers' {
  interface PeerState {
    userChannel: UserChannelPeerState;
  }
}

export interface UserChannelPeerState {
  /** Exchange sockets whose auth frame named a known API key, by key. */
  byApiKey: Map<string, PeerSocket[]>;
  /** Vendor sockets by the ticket they opened with. */
  byTicket: Map<string, PeerSocket[]>;
  /** Tickets handed out; an empty text makes the next answer an empty ticket. */
  tickets: string[];
  nextTicket: string | null;
  /** The last auth frame that was refused, for the tests. */
  lastRefusal: string | null;
  /** Pushes a frame to every live socket of a key (exchange) or a ticket (vendor). */
  push(to: string, frame: unknown): number;
  /**
   * Fills `qty` of a held order at `price`, as the taker (the default) or as a
   * resting maker: the order's matched size and status move for `/data/orders`
   * and `/data/order/<id>`, and the frames the exchange would push are
   * returned for the test to send (in any order, twice, or not at all). A
   * maker trade has the documented form: no `trader_side`, and a maker `side`
   * only when `makerSide` is set.
   */
  fill(
    orderId: string,
    qty: number,
    price: number,
    tradeId: string,
    opts?: { as?: 'taker' | 'maker'; makerSide?: boolean },
  ): {
    order: unknown;
    trade: (status: string) => unknown;
    placement: unknown;
    cancellation: unknown;
  };
}

function authOf(text: string): { apiKey: string; secret: string; passphrase: string } | null {
  try {
    const f = JSON.parse(text) as {
      type?: unknown;
      auth?: Record<string, unknown>;
    };
    if (f.type !== 'user' || !f.auth) return null;
    const { apiKey, secret, passphrase } = f.auth;
    if (typeof apiKey !== 'string' || typeof secret !== 'string' || typeof passphrase !== 'string') return null;
    return { apiKey, secret, passphrase };
  } catch {
    return null;
  }
}

const live = (list: PeerSocket[] | undefined) => (list ?? []).filter((s) => !s.closed);

/**
 * The trader's user channel: on the exchange a socket that must open with an
 * auth frame naming one of the account peer's API keys, on the vendor's
 * server a ticket and a socket opened with it. Both answer "PING" with
 * "PONG"; tests push order and trade frames in the exchange's wire format.
 */
export default definePeerModule({
  setup(peers) {
    const state: UserChannelPeerState = {
      byApiKey: new Map(),
      byTicket: new Map(),
      tickets: [],
      nextTicket: null,
      lastRefusal: null,
      fill: () => {
        throw new Error('set below');
      },
      push(to, frame) {
        const targets = [...live(state.byApiKey.get(to)), ...live(state.byTicket.get(to))];
        for (const s of targets) s.push(frame);
        return targets.length;
      },
    };
    state.fill = (orderId, qty, price, tradeId, opts = {}) => {
      const held = peers.state.account.orders.get(orderId);
      if (!held) throw new Error(`no held order ${orderId}`);
      const row = heldRow(orderId, held);
      const original = Number(row.original_size);
      held.matched = Math.min(original, (held.matched ?? 0) + qty);
      if (held.matched >= original) held.status = 'MATCHED';
      const token = String(row.asset_id);
      const side = String(row.side);
      const now = String(Math.floor(Date.now() / 1000));
      const orderFrame = (type: 'PLACEMENT' | 'UPDATE' | 'CANCELLATION', matched: number, status?: string) => ({
        event_type: 'order',
        id: orderId,
        asset_id: token,
        associate_trades: null,
        market: '',
        owner: held.owner,
        order_owner: held.owner,
        side,
        price: row.price,
        original_size: row.original_size,
        size_matched: String(matched),
        // The documented placement carries no status.
        ...(status ? { status } : {}),
        type,
        timestamp: now,
      });
      const other = `0x${randomBytes(32).toString('hex')}`;
      const mine = {
        order_id: orderId,
        asset_id: token,
        matched_amount: String(qty),
        price: String(price),
        owner: held.owner,
        ...(opts.makerSide ? { side } : {}),
      };
      const someone = {
        order_id: other,
        asset_id: token,
        side: side === 'BUY' ? 'SELL' : 'BUY',
        matched_amount: String(qty),
        price: String(price),
        owner: 'someone',
      };
      const maker = opts.as === 'maker';
      const trade = (status: string) => ({
        event_type: 'trade',
        type: 'TRADE',
        id: tradeId,
        asset_id: token,
        market: '',
        // The trade's side is the taker's.
        side: maker ? (side === 'BUY' ? 'SELL' : 'BUY') : side,
        size: String(qty),
        price: String(price),
        status,
        taker_order_id: maker ? other : orderId,
        ...(maker ? {} : { trader_side: 'TAKER' }),
        owner: held.owner,
        trade_owner: held.owner,
        // Live frames say `match_time`; the documented example says `matchtime`.
        match_time: now,
        last_update: now,
        maker_orders: [maker ? mine : someone],
        ...(status === 'MINED' || status === 'CONFIRMED'
          ? {
              transaction_hash: `0x${Buffer.from(tradeId).toString('hex').padEnd(64, '0').slice(0, 64)}`,
            }
          : {}),
      });
      return {
        order: orderFrame('UPDATE', held.matched, held.status ?? 'LIVE'),
        trade,
        placement: orderFrame('PLACEMENT', 0),
        cancellation: orderFrame('CANCELLATION', held.matched, 'CANCELED'),
      };
    };
    peers.state.userChannel = state;
  },
  routes: [
    {
      service: 'central',
      method: 'POST',
      path: '/auth/ws-ticket',
      handle: ({ peers }) => {
        const s = peers.state.userChannel;
        const ticket = s.nextTicket ?? randomBytes(12).toString('hex');
        s.nextTicket = null;
        if (ticket) s.tickets.push(ticket);
        return { body: { ticket } };
      },
    },
  ],
  sockets: [
    {
      service: 'clobWs',
      path: '/ws/user',
      onConnection(socket, { peers }) {
        const s = peers.state.userChannel;
        let authed = false;
        socket.onText((text) => {
          if (text === 'PING') {
            socket.push('PONG');
            return;
          }
          if (authed) return;
          const auth = authOf(text);
          const key = auth && [...peers.state.account.apiKeys.values()].find((k) => k.apiKey === auth.apiKey);
          if (!auth || !key || key.secret !== auth.secret || key.passphrase !== auth.passphrase) {
            s.lastRefusal = auth ? 'wrong credentials' : 'no auth frame';
            socket.close(4001, 'unauthorized');
            return;
          }
          authed = true;
          s.byApiKey.set(key.apiKey, [...live(s.byApiKey.get(key.apiKey)), socket]);
        });
      },
    },
    {
      service: 'central',
      path: '/ws/user',
      onConnection(socket, { req, peers }) {
        const s = peers.state.userChannel;
        const ticket = req.query.ticket ?? '';
        if (!s.tickets.includes(ticket)) {
          s.lastRefusal = 'unknown ticket';
          socket.close(4001, 'unauthorized');
          return;
        }
        s.byTicket.set(ticket, [...live(s.byTicket.get(ticket)), socket]);
        socket.onText((text) => {
          if (text === 'PING') socket.push('PONG');
        });
      },
    },
  ],
});
