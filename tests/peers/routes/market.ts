import { definePeerModule } from '../registry';
import { PeerMarket } from '../market';

declare module '../peers' {
  interface PeerState {
    market: PeerMarket;
  }
}

function tokensOf(frame: unknown): { tokens: string[]; op: 'subscribe' | 'unsubscribe' } | null {
  if (!frame || typeof frame !== 'object') return null;
  const f = frame as { assets_ids?: unknown; type?: unknown; operation?: unknown };
  if (!Array.isArray(f.assets_ids)) return null;
  const tokens = f.assets_ids.map(String);
  // The interface's and the hub's first frame name the channel; the hub's later frames name an operation.
  if (typeof f.type === 'string' && f.type.toLowerCase() === 'market') return { tokens, op: 'subscribe' };
  if (f.operation === 'subscribe' || f.operation === 'unsubscribe') return { tokens, op: f.operation };
  return null;
}

/** Book snapshots and the live market channels, on the exchange and on central. */
export default definePeerModule({
  setup(peers) {
    peers.state.market = new PeerMarket(peers);
  },
  routes: [
    {
      service: 'clob',
      method: 'GET',
      path: '/book',
      handle: ({ req, peers }) => {
        const book = peers.state.market.restBook(req.query.token_id ?? '');
        return book ? { body: book } : { status: 404, body: { error: 'No orderbook exists for the requested token id' } };
      },
    },
    {
      service: 'central',
      method: 'GET',
      path: '/order/book/:token',
      handle: ({ params, peers }) => {
        const book = peers.state.market.centralBook(params.token);
        return book ? { body: book } : { status: 404, body: { detail: 'book não encontrado' } };
      },
    },
  ],
  sockets: [
    {
      service: 'clobWs',
      path: '/ws/market',
      onConnection(socket, { peers }) {
        const market = peers.state.market;
        socket.onText((text) => {
          if (text === 'PING') {
            socket.push('PONG');
            return;
          }
          let frame: unknown;
          try {
            frame = JSON.parse(text);
          } catch {
            return;
          }
          const sub = tokensOf(frame);
          if (!sub) return;
          for (const t of sub.tokens) {
            if (sub.op === 'unsubscribe') socket.tokens.delete(t);
            else socket.tokens.add(t);
          }
          if (sub.op === 'subscribe' && market.bookOnSubscribe) {
            const known = sub.tokens.filter((t) => market.books.has(t));
            if (known.length) socket.push(known.map((t) => market.bookFrame(t)));
          }
        });
      },
    },
    {
      service: 'central',
      path: '/ws/orderbook',
      onConnection(socket, { req, peers }) {
        const market = peers.state.market;
        const token = req.query.token_id ?? '';
        socket.tokens.add(token);
        if (market.bookOnCentralOpen && market.books.has(token)) {
          socket.push({ events: [{ type: 'orderbook_update', snapshot: true, ...market.centralBook(token) }] });
        }
      },
    },
  ],
});
