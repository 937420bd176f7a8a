import { createHmac, randomBytes } from 'node:crypto';
import type { IncomingHttpHeaders } from 'node:http';
import {
  encodeAbiParameters,
  getAddress,
  hashTypedData,
  isAddress,
  keccak256,
  recoverTypedDataAddress,
  toHex,
  type Hex,
} from '@account/testing/evm';
import { funderCandidates } from '@account/funders';
import { dataApiPage, ofCondition } from '../paging';
import { definePeerModule, type PeerAnswer, type RecordedRequest } from '../registry';

/** One market as the exchange's CLOB describes it. */
export interface PeerMarket {
  neg_risk: boolean;
  tick: string;
  condition_id: string;
  /** Exchange version of the market; absent for an old market. Told only by `/book` ("version": "v2"), as the exchange does. */
  v?: string;
  /** Fee descriptor as `/clob-markets/` gives it; absent for a market without fees. */
  fd?: unknown;
}

/** An open order as `/data/orders` and `/data/order/` give it. */
export interface PeerOpenOrder {
  id: string;
  asset_id: string;
  side: string;
  price: string;
  original_size: string;
  size_matched: string;
  status: string;
}

/** How the next verified POST /order is answered; without one the order rests ("live"). */
export interface PeerOrderScript {
  /** The answer's status; "live" when absent. */
  status?: string;
  /** The answer's amounts are the order's whole signed amounts (in whole units), as when it matched at once. */
  filled?: boolean;
  /** Refuses the verified order with this text. */
  refuse?: string;
  /** Never answers. */
  hang?: boolean;
  /** Answers this late (the order is taken at once). */
  delayMs?: number;
  /** Takes the order, then answers with this status and an HTML page, as a gateway in front of the exchange does. */
  gatewayStatus?: number;
}

export interface PeerApiKey {
  apiKey: string;
  secret: string;
  passphrase: string;
  address: string;
}

/** An accepted order with what the exchange says of it now. */
export interface PeerHeldOrder {
  order: Record<string, unknown>;
  owner: string;
  /** LIVE until filled or cancelled; absent reads as LIVE. */
  status?: string;
  /** Matched shares; absent reads as 0. */
  matched?: number;
}

export interface AccountPeerState {
  /** API keys by owner address. */
  apiKeys: Map<string, PeerApiKey>;
  markets: Map<string, PeerMarket>;
  /** Public-profile wallet by signer address. */
  profiles: Map<string, string>;
  /** Activity rows by address. */
  activity: Map<string, unknown[]>;
  /** Accepted orders by id. */
  orders: Map<string, PeerHeldOrder>;
  /** Open orders listed besides the accepted ones, by owner api key. */
  openOrders: Map<string, PeerOpenOrder[]>;
  /** Rows per `/data/orders` page. */
  ordersPageSize: number;
  /** Collateral balance in 10^-6 units by signature type; absent types answer without `balance`. */
  balances: Map<number, string>;
  /** Why the last refused authenticated request was refused. */
  lastRefusal: string | null;
  /** Allowed distance between a signed timestamp and the peer's clock, in seconds. */
  clockToleranceS: number;
  /** Answers for the next verified orders, first first. */
  orderScript: PeerOrderScript[];
  /** Reasons the next cancellations of live orders are refused with, first first; the order stays live. */
  cancelRefusals: string[];
}

declare module '../peers' {
  interface PeerState {
    account: AccountPeerState;
  }
}

const CHAIN_ID = 137;
const EXCHANGE_NAME = 'Polymarket CTF Exchange';
const ZERO32 = `0x${'0'.repeat(64)}` as const;
const CONTRACTS = {
  form2: '0xE111180000d2663C0091e4f400237545B87B996B',
  form2NegRisk: '0xe2222d279d744050d28e00520010520000310F59',
  form3: '0xe3333700cA9d93003F00f0F71f8515005F6c00Aa',
} as const;
const ORDER_TYPE_TEXT =
  'Order(uint256 salt,address maker,address signer,uint256 tokenId,uint256 makerAmount,uint256 takerAmount,uint8 side,uint8 signatureType,uint256 timestamp,bytes32 metadata,bytes32 builder)';
const ORDER_FIELDS = [
  { name: 'salt', type: 'uint256' },
  { name: 'maker', type: 'address' },
  { name: 'signer', type: 'address' },
  { name: 'tokenId', type: 'uint256' },
  { name: 'makerAmount', type: 'uint256' },
  { name: 'takerAmount', type: 'uint256' },
  { name: 'side', type: 'uint8' },
  { name: 'signatureType', type: 'uint8' },
  { name: 'timestamp', type: 'uint256' },
  { name: 'metadata', type: 'bytes32' },
  { name: 'builder', type: 'bytes32' },
] as const;
const CLOB_AUTH_FIELDS = [
  { name: 'address', type: 'address' },
  { name: 'timestamp', type: 'string' },
  { name: 'nonce', type: 'uint256' },
  { name: 'message', type: 'string' },
] as const;

export class Refusal extends Error {}

const header = (h: IncomingHttpHeaders, name: string) => {
  const v = h[name.toLowerCase()];
  return Array.isArray(v) ? v[0] : v;
};

export function refuse(state: { lastRefusal: string | null }, e: unknown, status = 401): PeerAnswer {
  if (!(e instanceof Refusal)) throw e;
  state.lastRefusal = e.message;
  return { status, body: { error: e.message } };
}

function checkTimestamp(state: { clockToleranceS: number }, text: string | undefined): void {
  const ts = Number(text);
  if (!Number.isInteger(ts) || Math.abs(ts - Math.floor(Date.now() / 1000)) > state.clockToleranceS) {
    throw new Refusal(`timestamp out of range: ${text}`);
  }
}

/** Level 1: an EIP-712 `ClobAuth` signature by the address in the headers. */
async function verifyL1(state: AccountPeerState, req: RecordedRequest): Promise<string> {
  const address = header(req.headers, 'POLY_ADDRESS');
  const signature = header(req.headers, 'POLY_SIGNATURE');
  const timestamp = header(req.headers, 'POLY_TIMESTAMP');
  const nonce = header(req.headers, 'POLY_NONCE') ?? '0';
  if (!address || !isAddress(address) || !signature) throw new Refusal('missing level-1 headers');
  checkTimestamp(state, timestamp);
  const recovered = await recoverTypedDataAddress({
    domain: { name: 'ClobAuthDomain', version: '1', chainId: CHAIN_ID },
    types: { ClobAuth: CLOB_AUTH_FIELDS },
    primaryType: 'ClobAuth',
    message: {
      address: address as Hex,
      timestamp: timestamp!,
      nonce: BigInt(nonce),
      message: 'This message attests that I control the given wallet',
    },
    signature: signature as Hex,
  }).catch(() => null);
  if (!recovered || recovered !== getAddress(address)) throw new Refusal('invalid level-1 signature');
  return recovered;
}

/** Level 2: the HMAC of timestamp, method, path and body with the key's secret. */
export function verifyL2(state: AccountPeerState, req: RecordedRequest): PeerApiKey {
  const apiKey = header(req.headers, 'POLY_API_KEY');
  const key = [...state.apiKeys.values()].find((k) => k.apiKey === apiKey);
  if (!key) throw new Refusal('unknown api key');
  if (header(req.headers, 'POLY_PASSPHRASE') !== key.passphrase) throw new Refusal('wrong passphrase');
  const address = header(req.headers, 'POLY_ADDRESS');
  if (!address || !isAddress(address) || getAddress(address) !== key.address) throw new Refusal('address is not the key owner');
  const timestamp = header(req.headers, 'POLY_TIMESTAMP');
  checkTimestamp(state, timestamp);
  const secret = Buffer.from(key.secret.replace(/-/g, '+').replace(/_/g, '/'), 'base64');
  const expected = createHmac('sha256', secret)
    .update(`${timestamp}${req.method}${req.path}${req.body}`)
    .digest('base64')
    .replace(/\+/g, '-')
    .replace(/\//g, '_');
  if (header(req.headers, 'POLY_SIGNATURE') !== expected) throw new Refusal('invalid level-2 signature');
  return key;
}

function newApiKey(address: string): PeerApiKey {
  const hex = randomBytes(16).toString('hex');
  return {
    apiKey: `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`,
    secret: randomBytes(32).toString('base64url') + '=',
    passphrase: randomBytes(32).toString('hex'),
    address,
  };
}

function orderDomain(market: PeerMarket) {
  if (market.v === 'v2')
    return { name: EXCHANGE_NAME, version: '3', chainId: CHAIN_ID, verifyingContract: CONTRACTS.form3 } as const;
  const verifyingContract = market.neg_risk ? CONTRACTS.form2NegRisk : CONTRACTS.form2;
  return { name: EXCHANGE_NAME, version: '2', chainId: CHAIN_ID, verifyingContract } as const;
}

function orderMessage(o: Record<string, unknown>) {
  return {
    salt: BigInt(o.salt as number),
    maker: getAddress(String(o.maker)),
    signer: getAddress(String(o.signer)),
    tokenId: BigInt(String(o.tokenId)),
    makerAmount: BigInt(String(o.makerAmount)),
    takerAmount: BigInt(String(o.takerAmount)),
    side: o.side === 'BUY' ? 0 : o.side === 'SELL' ? 1 : Number.NaN,
    signatureType: Number(o.signatureType),
    timestamp: BigInt(String(o.timestamp)),
    metadata: String(o.metadata) as Hex,
    builder: String(o.builder) as Hex,
  };
}

/** The order's id: its typed-data hash. */
export function orderIdOf(o: Record<string, unknown>, market: PeerMarket): string {
  return hashTypedData({
    domain: orderDomain(market),
    types: { Order: ORDER_FIELDS },
    primaryType: 'Order',
    message: orderMessage(o),
  });
}

/** Recovers the key behind an order's signature and checks the maker is that key's wallet of the signed type. */
export async function verifyOrderSignature(o: Record<string, unknown>, market: PeerMarket): Promise<string> {
  const domain = orderDomain(market);
  const msg = orderMessage(o);
  const sig = String(o.signature) as Hex;
  if (![0, 1, 2, 3].includes(msg.signatureType) || Number.isNaN(msg.side)) throw new Refusal('invalid order fields');
  const candidates = (key: string) => funderCandidates(key);

  if (msg.signatureType !== 3) {
    if (sig.length !== 132) throw new Refusal('invalid signature length');
    const key = await recoverTypedDataAddress({
      domain,
      types: { Order: ORDER_FIELDS },
      primaryType: 'Order',
      message: msg,
      signature: sig,
    });
    if (key !== msg.signer) throw new Refusal('signature is not the signer’s');
    const kind = ['EOA', 'POLY_PROXY', 'GNOSIS_SAFE'][msg.signatureType];
    const wallet = candidates(key).find((c) => c.tipo === kind)!.address;
    if (wallet !== msg.maker) throw new Refusal('maker is not the signer’s wallet of this type');
    return key;
  }

  // Deposit wallet: inner signature, app domain separator, contents hash, the order type text and its length.
  const bytes = Buffer.from(sig.slice(2), 'hex');
  if (bytes.length !== 317) throw new Refusal('invalid deposit-wallet signature length');
  const inner = toHex(bytes.subarray(0, 65));
  const appDomain = toHex(bytes.subarray(65, 97));
  const contents = toHex(bytes.subarray(97, 129));
  const typeText = bytes.subarray(129, 315).toString('utf8');
  const typeLength = bytes.readUInt16BE(315);
  if (typeText !== ORDER_TYPE_TEXT || typeLength !== 186) throw new Refusal('invalid deposit-wallet type');
  const expectedDomain = keccak256(
    encodeAbiParameters(
      [{ type: 'bytes32' }, { type: 'bytes32' }, { type: 'bytes32' }, { type: 'uint256' }, { type: 'address' }],
      [
        keccak256(toHex('EIP712Domain(string name,string version,uint256 chainId,address verifyingContract)')),
        keccak256(toHex(EXCHANGE_NAME)),
        keccak256(toHex(domain.version)),
        BigInt(CHAIN_ID),
        domain.verifyingContract,
      ],
    ),
  );
  if (appDomain !== expectedDomain) throw new Refusal('deposit-wallet domain mismatch');
  const expectedContents = keccak256(
    encodeAbiParameters(
      [{ type: 'bytes32' }, ...ORDER_FIELDS.map((f) => ({ type: f.type }))],
      [
        keccak256(toHex(ORDER_TYPE_TEXT)),
        msg.salt,
        msg.maker,
        msg.signer,
        msg.tokenId,
        msg.makerAmount,
        msg.takerAmount,
        msg.side,
        msg.signatureType,
        msg.timestamp,
        msg.metadata,
        msg.builder,
      ],
    ),
  );
  if (contents !== expectedContents) throw new Refusal('deposit-wallet contents mismatch');
  if (msg.signer !== msg.maker) throw new Refusal('deposit-wallet signer must be the wallet');
  const key = await recoverTypedDataAddress({
    domain,
    types: {
      TypedDataSign: [
        { name: 'contents', type: 'Order' },
        { name: 'name', type: 'string' },
        { name: 'version', type: 'string' },
        { name: 'chainId', type: 'uint256' },
        { name: 'verifyingContract', type: 'address' },
        { name: 'salt', type: 'bytes32' },
      ],
      Order: ORDER_FIELDS,
    },
    primaryType: 'TypedDataSign',
    message: {
      contents: msg,
      name: 'DepositWallet',
      version: '1',
      chainId: BigInt(CHAIN_ID),
      verifyingContract: msg.maker,
      salt: ZERO32,
    },
    signature: inner,
  });
  const wallets = candidates(key)
    .filter((c) => c.tipo === 'DEPOSIT_UUPS' || c.tipo === 'DEPOSIT_BEACON')
    .map((c) => c.address);
  if (!wallets.includes(msg.maker)) throw new Refusal('wallet is not a deposit wallet of the key');
  return key;
}

function parseJson(text: string): Record<string, unknown> | null {
  try {
    const v: unknown = JSON.parse(text);
    return v !== null && typeof v === 'object' ? (v as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** The owner's open orders: those it placed here, then those a test listed. */
function ownOpenOrders(s: AccountPeerState, apiKey: string): PeerOpenOrder[] {
  const placed: PeerOpenOrder[] = [];
  for (const [id, held] of s.orders) {
    if (held.owner !== apiKey || (held.status ?? 'LIVE') !== 'LIVE') continue;
    placed.push(heldRow(id, held));
  }
  return [...placed, ...(s.openOrders.get(apiKey) ?? [])];
}

/** A held order as the exchange writes it, whatever its status. */
export function heldRow(id: string, held: PeerHeldOrder): PeerOpenOrder {
  const o = held.order;
  const maker = Number(o.makerAmount) / 1e6;
  const taker = Number(o.takerAmount) / 1e6;
  const buy = o.side === 'BUY';
  return {
    id,
    asset_id: String(o.tokenId),
    side: String(o.side),
    price: String(buy ? maker / taker : taker / maker),
    original_size: String(buy ? taker : maker),
    size_matched: String(held.matched ?? 0),
    status: held.status ?? 'LIVE',
  };
}

/**
 * The exchange's account, market-meta and order endpoints. Level-1 and
 * level-2 headers and every order's signature are verified for real; a
 * refusal answers the way the exchange does and is kept in `lastRefusal`.
 */
export default definePeerModule({
  setup(peers) {
    peers.state.account = {
      apiKeys: new Map(),
      markets: new Map(),
      profiles: new Map(),
      activity: new Map(),
      orders: new Map(),
      openOrders: new Map(),
      ordersPageSize: 500,
      balances: new Map(),
      lastRefusal: null,
      clockToleranceS: 30,
      orderScript: [],
      cancelRefusals: [],
    };
  },
  routes: [
    {
      service: 'clob',
      method: 'POST',
      path: '/auth/api-key',
      handle: async ({ req, peers }) => {
        const s = peers.state.account;
        try {
          const address = await verifyL1(s, req);
          if (s.apiKeys.has(address)) return { status: 400, body: { error: 'Could not create api key' } };
          const k = newApiKey(address);
          s.apiKeys.set(address, k);
          return { body: { apiKey: k.apiKey, secret: k.secret, passphrase: k.passphrase } };
        } catch (e) {
          return refuse(s, e);
        }
      },
    },
    {
      service: 'clob',
      method: 'GET',
      path: '/auth/derive-api-key',
      handle: async ({ req, peers }) => {
        const s = peers.state.account;
        try {
          const address = await verifyL1(s, req);
          const k = s.apiKeys.get(address);
          if (!k) return { status: 400, body: { error: 'Could not derive api key!' } };
          return { body: { apiKey: k.apiKey, secret: k.secret, passphrase: k.passphrase } };
        } catch (e) {
          return refuse(s, e);
        }
      },
    },
    {
      service: 'clob',
      method: 'GET',
      path: '/neg-risk',
      handle: ({ req, peers }) => {
        const m = peers.state.account.markets.get(req.query.token_id ?? '');
        return m ? { body: { neg_risk: m.neg_risk } } : { status: 404, body: { error: 'market not found' } };
      },
    },
    {
      service: 'clob',
      method: 'GET',
      path: '/tick-size',
      handle: ({ req, peers }) => {
        const m = peers.state.account.markets.get(req.query.token_id ?? '');
        return m ? { body: { minimum_tick_size: Number(m.tick) } } : { status: 404, body: { error: 'market not found' } };
      },
    },
    {
      service: 'clob',
      method: 'GET',
      path: '/markets-by-token/:token',
      handle: ({ params, peers }) => {
        const m = peers.state.account.markets.get(params.token);
        return m ? { body: { condition_id: m.condition_id } } : { status: 404, body: { error: 'market not found' } };
      },
    },
    {
      service: 'clob',
      method: 'GET',
      path: '/clob-markets/:condition',
      handle: ({ params, peers }) => {
        const m = [...peers.state.account.markets.values()].find((x) => x.condition_id === params.condition);
        if (!m) return { status: 404, body: { error: 'market not found' } };
        // As the exchange answers: no version field (a version-2 market says so on its /book answer).
        return { body: { c: m.condition_id, ...(m.fd !== undefined ? { fd: m.fd } : {}) } };
      },
    },
    {
      service: 'gamma',
      method: 'GET',
      path: '/public-profile',
      handle: ({ req, peers }) => {
        const address = req.query.address;
        const wallet = address && isAddress(address) ? peers.state.account.profiles.get(getAddress(address)) : undefined;
        return wallet
          ? { body: { proxyWallet: wallet } }
          : { status: 404, body: { type: 'not found error', error: 'profile not found' } };
      },
    },
    {
      service: 'data',
      method: 'GET',
      path: '/v2/activity',
      handle: ({ req, peers }) => {
        const user = req.query.user;
        if (!user || !isAddress(user)) return { status: 400, body: { error: 'invalid user' } };
        const rows = ofCondition(
          (peers.state.account.activity.get(getAddress(user)) ?? []) as { type?: unknown; conditionId?: unknown }[],
          req,
        );
        const types = req.query.type ? req.query.type.split(',') : null;
        return { body: dataApiPage(types ? rows.filter((r) => types.includes(String(r.type))) : rows, req) };
      },
    },
    {
      service: 'clob',
      method: 'GET',
      path: '/data/order/:id',
      handle: ({ req, params, peers }) => {
        const s = peers.state.account;
        try {
          const key = verifyL2(s, req);
          const held = s.orders.get(params.id);
          const row =
            held && held.owner === key.apiKey
              ? heldRow(params.id, held)
              : ownOpenOrders(s, key.apiKey).find((o) => o.id === params.id);
          return row ? { body: row } : { status: 404, body: { error: 'order not found' } };
        } catch (e) {
          return refuse(s, e);
        }
      },
    },
    {
      service: 'clob',
      method: 'GET',
      path: '/data/orders',
      handle: ({ req, peers }) => {
        const s = peers.state.account;
        try {
          const key = verifyL2(s, req);
          const rows = ownOpenOrders(s, key.apiKey);
          // The exchange's cursor is the base64 of the next offset; "LTE=" (-1) marks the end.
          const cursor = req.query.next_cursor;
          const from = cursor ? Number(Buffer.from(cursor, 'base64').toString('utf8')) : 0;
          if (!Number.isInteger(from) || from < 0) return { status: 400, body: { error: 'invalid next_cursor' } };
          const to = from + s.ordersPageSize;
          const next = to < rows.length ? Buffer.from(String(to)).toString('base64') : 'LTE=';
          return { body: { data: rows.slice(from, to), next_cursor: next, limit: s.ordersPageSize, count: rows.length } };
        } catch (e) {
          return refuse(s, e);
        }
      },
    },
    {
      service: 'clob',
      method: 'GET',
      path: '/balance-allowance',
      handle: ({ req, peers }) => {
        const s = peers.state.account;
        try {
          verifyL2(s, req);
          if (req.query.asset_type !== 'COLLATERAL') return { status: 400, body: { error: 'invalid asset_type' } };
          const balance = s.balances.get(Number(req.query.signature_type));
          return { body: { ...(balance !== undefined ? { balance } : {}), allowances: {} } };
        } catch (e) {
          return refuse(s, e);
        }
      },
    },
    {
      service: 'clob',
      method: 'POST',
      path: '/order',
      handle: async ({ req, peers }) => {
        const s = peers.state.account;
        try {
          const key = verifyL2(s, req);
          const body = parseJson(req.body);
          const order = body?.order as Record<string, unknown> | undefined;
          if (!order || body?.owner !== key.apiKey || body?.orderType !== 'GTC') throw new Refusal('invalid order payload');
          const market = s.markets.get(String(order.tokenId));
          if (!market) throw new Refusal('market not found');
          const signer = await verifyOrderSignature(order, market);
          if (signer !== key.address) throw new Refusal('order signer is not the api key owner');
          const script = s.orderScript.shift() ?? {};
          if (script.hang) return { hang: true };
          if (script.refuse) return { status: 400, body: { error: script.refuse } };
          const orderID = orderIdOf(order, market);
          s.orders.set(orderID, { order, owner: key.apiKey });
          if (script.gatewayStatus) {
            return { status: script.gatewayStatus, body: '<html><body><h1>Service Unavailable</h1></body></html>' };
          }
          const whole = (units: unknown) => String(Number(units) / 1e6);
          const amounts = script.filled
            ? { makingAmount: whole(order.makerAmount), takingAmount: whole(order.takerAmount) }
            : { takingAmount: '', makingAmount: '' };
          const answer = { success: true, errorMsg: '', orderID, status: script.status ?? 'live', ...amounts };
          return script.delayMs ? { body: answer, delayMs: script.delayMs } : { body: answer };
        } catch (e) {
          return refuse(s, e, 400);
        }
      },
    },
    {
      service: 'clob',
      method: 'DELETE',
      path: '/order',
      handle: ({ req, peers }) => {
        const s = peers.state.account;
        try {
          const key = verifyL2(s, req);
          const id = String(parseJson(req.body)?.orderID ?? '');
          const held = s.orders.get(id);
          if (!held || held.owner !== key.apiKey) return { body: { canceled: [], not_canceled: { [id]: 'order not found' } } };
          // The order stays known with its status and matched size, as the exchange keeps it.
          const status = held.status ?? 'LIVE';
          if (status === 'CANCELED') return { body: { canceled: [], not_canceled: { [id]: 'order already canceled' } } };
          if (status === 'MATCHED') return { body: { canceled: [], not_canceled: { [id]: 'order already matched' } } };
          const refusal = s.cancelRefusals.shift();
          if (refusal) return { body: { canceled: [], not_canceled: { [id]: refusal } } };
          held.status = 'CANCELED';
          return { body: { canceled: [id], not_canceled: {} } };
        } catch (e) {
          return refuse(s, e);
        }
      },
    },
  ],
});
