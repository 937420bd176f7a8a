import { randomBytes } from 'node:crypto';
import { definePeerModule } from '../registry';
import type { PeerSocket } from '../peerSocket';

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
}

function authOf(text: string): { apiKey: string; secret: string; passphrase: string } | null {
  try {
    const f = JSON.parse(text) as { type?: unknown; auth?: Record<string, unknown> };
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
      push(to, frame) {
        const targets = [...live(state.byApiKey.get(to)), ...live(state.byTicket.get(to))];
        for (const s of targets) s.push(frame);
        return targets.length;
      },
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
