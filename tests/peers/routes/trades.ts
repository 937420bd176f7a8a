import { definePeerModule, type PeerRoute } from '../registry';

/** One trade of a market as the data API and central list it. */
export interface PeerMarketTrade {
  conditionId: string;
  asset: string;
  side: 'BUY' | 'SELL';
  price: number;
  size: number;
  /** Unix seconds. */
  timestamp: number;
  transaction_hash: string;
}

/** Every market's trades, newest last as they happened; lists are served newest first. */
export class PeerTrades {
  readonly rows: PeerMarketTrade[] = [];
  /** Held before a list is sent (the list is taken when the request arrives). */
  delayMs = 0;
  private serial = 0;

  clear(): void {
    this.rows.length = 0;
    this.delayMs = 0;
  }

  add(
    conditionId: string,
    asset: string,
    price: number,
    size: number,
    timestamp = Math.floor(Date.now() / 1000),
    side: 'BUY' | 'SELL' = 'BUY',
  ): PeerMarketTrade {
    this.serial += 1;
    const row = {
      conditionId,
      asset,
      side,
      price,
      size,
      timestamp,
      transaction_hash: `0x${this.serial.toString(16).padStart(64, '0')}`,
    };
    this.rows.push(row);
    return row;
  }

  of(conditionId: string): PeerMarketTrade[] {
    return this.rows.filter((r) => r.conditionId === conditionId).reverse();
  }
}

declare module '../peers' {
  interface PeerState {
    trades: PeerTrades;
  }
}

const positiveInt = (v: string | undefined, fallback: number, max: number) => {
  const n = Number(v);
  return Number.isInteger(n) && n > 0 ? Math.min(n, max) : fallback;
};

/** The data API's market-wide list (no `user`); the account's list answers the same path and hands over to it. */
export const marketTradesRoute: PeerRoute = {
  service: 'data',
  method: 'GET',
  path: '/v2/trades',
  handle: ({ req, peers }) => {
    const condition = req.query.condition ?? '';
    if (!condition) return { status: 400, body: { error: 'condition is required' } };
    const limit = positiveInt(req.query.limit, 100, 1000);
    const start = req.query.cursor ? Number.parseInt(req.query.cursor, 10) : 0;
    if (!Number.isInteger(start) || start < 0) return { status: 400, body: { error: 'invalid cursor' } };
    // Every market trade has one taker row; `taker_only` keeps exactly those.
    const rows = peers.state.trades.of(condition);
    const page = rows.slice(start, start + limit);
    const next = start + limit < rows.length ? String(start + limit) : '';
    return { body: { data: page, pagination: { next_cursor: next } }, delayMs: peers.state.trades.delayMs };
  },
};

/** A market's trade history: the data API's cursor pages and central's list. */
export default definePeerModule({
  setup(peers) {
    peers.state.trades = new PeerTrades();
  },
  routes: [
    {
      service: 'central',
      method: 'GET',
      path: '/data/trades',
      handle: ({ req, peers }) => {
        const market = req.query.market ?? '';
        if (!market) return { status: 400, body: { detail: 'market é obrigatório' } };
        const limit = positiveInt(req.query.limit, 1000, 20_000);
        const rows = peers.state.trades
          .of(market)
          .slice(0, limit)
          .map(({ asset, ...r }) => ({ ...r, token_id: asset }));
        return { body: rows, delayMs: peers.state.trades.delayMs };
      },
    },
  ],
});
