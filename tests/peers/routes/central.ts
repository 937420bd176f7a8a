import { getAddress, isAddress, recoverMessageAddress, type Hex } from '@account/testing/evm';
import { funderCandidates } from '@account/funders';
import { definePeerModule, type PeerAnswer } from '../registry';
import { Refusal, orderIdOf, verifyOrderSignature } from './account';

export interface CentralState {
  /** The distributor's answer; `api` undefined means "this peer's server `server`". */
  assignment: { nome: unknown; api?: unknown; fixo: unknown; server?: string };
  /** The data route central announces. */
  dados: unknown;
  /** Orders taken by the order calls, by id. */
  orders: Map<string, Record<string, unknown>>;
  /** The answer of GET /order/open. */
  openOrders: unknown;
  /** The answer of GET /order/positions, by wallet in lower case. */
  positions: Map<string, unknown>;
  /** Bound nicknames by funder in lower case. */
  nicknames: Map<string, string>;
  /** Why the last refused order or binding was refused. */
  lastRefusal: string | null;
}

const NICKNAME_MAX = 32;

function bindMessage(address: string, nickname: string): string {
  return `Velatrix bind\nwallet: ${address.toLowerCase()}\nnickname: ${nickname}`;
}

function jsonBody(text: string): Record<string, unknown> | null {
  try {
    const v: unknown = JSON.parse(text);
    return v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** Central's refusal form: a non-2xx status with `detail`. */
function refused(state: CentralState, e: unknown): PeerAnswer {
  if (!(e instanceof Refusal)) throw e;
  state.lastRefusal = e.message;
  return { status: 400, body: { detail: e.message } };
}

function takeOrder(state: CentralState, body: Record<string, unknown> | null, side: 'buy' | 'sell'): PeerAnswer {
  try {
    if (
      !body ||
      typeof body.token_id !== 'string' ||
      typeof body.price !== 'number' ||
      typeof body.size !== 'number' ||
      body.side !== side
    ) {
      throw new Refusal('invalid order');
    }
    const orderID = `0x${(state.orders.size + 1).toString(16).padStart(64, '0')}`;
    state.orders.set(orderID, body);
    return { body: { success: true, errorMsg: '', orderID, status: 'live' } };
  } catch (e) {
    return refused(state, e);
  }
}

declare module '../peers' {
  interface PeerState {
    central: CentralState;
  }
}

/** The vendor's server: assignment, liveness, the data route, orders without the exchange form and nicknames. */
export default definePeerModule({
  setup(peers) {
    peers.state.central = {
      assignment: { nome: 'srv1', fixo: true, server: 'srv1' },
      dados: 'direto',
      orders: new Map(),
      openOrders: [],
      positions: new Map(),
      nicknames: new Map(),
      lastRefusal: null,
    };
  },
  routes: [
    {
      service: 'central',
      method: 'GET',
      path: '/servidor/atribuir',
      handle: ({ req, peers }) => {
        const a = peers.state.central.assignment;
        // The assigned server lives under a path prefix of this same peer, on the host the client used.
        const api = a.api !== undefined ? a.api : `https://${req.headers.host}/${a.server ?? 'srv1'}/api`;
        return { body: { nome: a.nome, api, fixo: a.fixo } };
      },
    },
    {
      service: 'central',
      method: 'GET',
      path: '/auth/time',
      handle: () => ({ body: { time: Math.floor(Date.now() / 1000) } }),
    },
    {
      service: 'central',
      method: 'GET',
      path: '/servidor/dados',
      handle: ({ peers }) => ({ body: { dados: peers.state.central.dados } }),
    },
    {
      service: 'central',
      method: 'POST',
      path: '/order/buy',
      handle: ({ req, peers }) => takeOrder(peers.state.central, jsonBody(req.body), 'buy'),
    },
    {
      service: 'central',
      method: 'POST',
      path: '/order/sell',
      handle: ({ req, peers }) => takeOrder(peers.state.central, jsonBody(req.body), 'sell'),
    },
    {
      service: 'central',
      method: 'POST',
      path: '/order/buy-signed',
      handle: async ({ req, peers }) => {
        const c = peers.state.central;
        try {
          const o = jsonBody(req.body);
          if (!o || o.order_type !== 'GTC' || o.side !== 'BUY') throw new Refusal('invalid signed order');
          const market = peers.state.account.markets.get(String(o.token_id));
          if (!market) throw new Refusal('market not found');
          // The same check the exchange makes, on the vendor's field names.
          const order = {
            salt: o.salt,
            maker: o.maker,
            signer: o.signer,
            tokenId: o.token_id,
            makerAmount: o.maker_amount,
            takerAmount: o.taker_amount,
            side: o.side,
            signatureType: o.signature_type,
            timestamp: o.timestamp,
            metadata: o.metadata,
            builder: o.builder,
            signature: o.signature,
          };
          await verifyOrderSignature(order, market);
          const orderID = orderIdOf(order, market);
          c.orders.set(orderID, o);
          return { body: { success: true, errorMsg: '', orderID, status: 'live' } };
        } catch (e) {
          return refused(c, e);
        }
      },
    },
    {
      service: 'central',
      method: 'DELETE',
      path: '/order/:id',
      handle: ({ params, peers }) => {
        const c = peers.state.central;
        if (!c.orders.delete(params.id)) return { body: { canceled: [], not_canceled: { [params.id]: 'order not found' } } };
        return { body: { canceled: [params.id], not_canceled: {} } };
      },
    },
    {
      service: 'central',
      method: 'GET',
      path: '/order/open',
      handle: ({ peers }) => ({ body: peers.state.central.openOrders }),
    },
    {
      service: 'central',
      method: 'GET',
      path: '/order/positions',
      handle: ({ req, peers }) => ({ body: peers.state.central.positions.get((req.query.wallet ?? '').toLowerCase()) ?? [] }),
    },
    {
      service: 'central',
      method: 'GET',
      path: '/nickname/:address',
      handle: ({ params, peers }) => ({
        body: { nickname: peers.state.central.nicknames.get(params.address.toLowerCase()) ?? null },
      }),
    },
    {
      service: 'central',
      method: 'POST',
      path: '/nickname',
      handle: async ({ req, peers }) => {
        const c = peers.state.central;
        try {
          const b = jsonBody(req.body);
          const address = b?.address;
          const nickname = b?.nickname;
          if (typeof address !== 'string' || !isAddress(address)) throw new Refusal('invalid address');
          if (nickname !== null && (typeof nickname !== 'string' || nickname === '' || nickname.length > NICKNAME_MAX)) {
            throw new Refusal('invalid nickname');
          }
          const signer = await recoverMessageAddress({
            message: bindMessage(address, nickname ?? ''),
            signature: String(b?.signature) as Hex,
          }).catch(() => null);
          // The signing key must own the wallet: the wallet is one of its derivations.
          const owns = signer != null && funderCandidates(signer).some((w) => w.address === getAddress(address));
          if (!owns) throw new Refusal('signature does not own the wallet');
          if (nickname === null) c.nicknames.delete(address.toLowerCase());
          else c.nicknames.set(address.toLowerCase(), nickname);
          return { body: { address: address.toLowerCase(), nickname } };
        } catch (e) {
          return refused(c, e);
        }
      },
    },
    {
      service: 'central',
      method: 'GET',
      path: '/nickname/:address',
      handle: ({ params, peers }) => {
        const nickname = peers.state.central.nicknames.get(params.address.toLowerCase());
        return nickname !== undefined
          ? { body: { address: params.address.toLowerCase(), nickname } }
          : { status: 404, body: { detail: 'nickname not found' } };
      },
    },
  ],
});
