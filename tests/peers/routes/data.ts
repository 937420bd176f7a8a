import { getAddress, isAddress } from '@account/testing/evm';
import { dataApiPage, ofCondition } from '../paging';
import { definePeerModule } from '../registry';

/** A version-2 position row as the data API writes it. */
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
        return { body: dataApiPage(ofCondition(peers.state.data.positions.get(user) ?? [], req), req) };
      },
    },
    {
      service: 'data',
      method: 'GET',
      path: '/v2/trades',
      handle: ({ req, peers }) => {
        const user = userOf(req.query);
        if (!user) return { status: 400, body: { error: 'invalid user' } };
        const takerOnly = req.query.taker_only === 'true';
        const rows = ofCondition(peers.state.data.trades.get(user) ?? [], req).filter((t) => !takerOnly || t.taker);
        // The data API does not say who took: the row carries no `taker` field.
        return {
          body: dataApiPage(
            rows.map(({ taker: _taker, ...t }) => t),
            req,
          ),
        };
      },
    },
  ],
});
