import { marketTradesRoute } from './trades';
import { getAddress, isAddress } from '@account/testing/evm';
import { dataApiV2Page, ofCondition } from '../paging';
import { definePeerModule } from '../registry';

/** A held position; the route answers it in the data API's version-2 form. */
export interface PeerPosition {
  asset: string;
  conditionId: string;
  current_size: string;
  avgPrice: string;
  current_price?: string;
  entry_cost_usdc?: string;
  unrealized_pnl?: string;
}

/** A trade row; `taker` says whether the account took liquidity in it. */
export interface PeerTrade {
  conditionId: string;
  asset: string;
  side: 'BUY' | 'SELL';
  size: number;
  price: number;
  timestamp: number;
  transaction_hash: string;
  taker: boolean;
}

export interface DataPeerState {
  /** Position rows by checksummed address. */
  positions: Map<string, PeerPosition[]>;
  /** Trade rows by checksummed address. */
  trades: Map<string, PeerTrade[]>;
}

declare module '../peers' {
  interface PeerState {
    data: DataPeerState;
  }
}

const decimal = (v: string | undefined) => (v === undefined ? undefined : Number(v));

/** A held position as the data API's version 2 writes it: snake-case keys, amounts as numbers. */
function v2Position(user: string, p: PeerPosition) {
  const row: Record<string, unknown> = {
    proxy_wallet: user.toLowerCase(),
    condition_id: p.conditionId,
    token_id: p.asset,
    current_size: Number(p.current_size),
    avg_price: Number(p.avgPrice),
    current_price: decimal(p.current_price),
    entry_cost_usdc: decimal(p.entry_cost_usdc),
    unrealized_pnl: decimal(p.unrealized_pnl),
  };
  return Object.fromEntries(Object.entries(row).filter(([, v]) => v !== undefined));
}

const userOf = (query: Record<string, string>) => (query.user && isAddress(query.user) ? getAddress(query.user) : null);

/** The data API's positions and trades, cursor-paged. */
export default definePeerModule({
  setup(peers) {
    peers.state.data = { positions: new Map(), trades: new Map() };
  },
  routes: [
    {
      service: 'data',
      method: 'GET',
      path: '/v2/positions',
      handle: ({ req, peers }) => {
        const user = userOf(req.query);
        if (!user) return { status: 400, body: { error: 'invalid user' } };
        const rows = ofCondition(peers.state.data.positions.get(user) ?? [], req).map((p) => v2Position(user, p));
        return { body: dataApiV2Page(rows, req) };
      },
    },
    {
      service: 'data',
      method: 'GET',
      path: '/v2/trades',
      handle: (ctx) => {
        const { req, peers } = ctx;
        const user = userOf(req.query);
        // Without a user the data API lists the market's trades.
        if (!user) return marketTradesRoute.handle(ctx);
        const takerOnly = req.query.taker_only === 'true';
        const rows = ofCondition(peers.state.data.trades.get(user) ?? [], req).filter((t) => !takerOnly || t.taker);
        // The data API does not say who took: the row carries no `taker` field.
        return {
          body: dataApiV2Page(
            rows.map(({ taker: _taker, ...t }) => t),
            req,
          ),
        };
      },
    },
  ],
});
