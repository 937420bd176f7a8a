/**
 * An order ticket turned into an exchange order signed on this machine. All
 * signed content comes from local values: the ticket, the signing context and
 * the key; nothing here reads a server.
 */
import { concat, encodeAbiParameters, keccak256, toHex, type Hex } from 'viem';
import type { LocalAccount } from 'viem/accounts';
import { BUILDER_CODE } from './builderCode';
import { logDiag } from '@app/diag';
import { matchTickSize, orderAmounts } from './orderAmounts';
import { signingTexts } from './texts';
import type { OrderSide, OrderTicket, SignedOrder, SigningContext } from './signingTypes';
import { SIGNATURE_TYPES } from './accountTypes';

const CHAIN_ID = 137;
const ZERO32: Hex = `0x${'0'.repeat(64)}`;
const EXCHANGE_NAME = 'Polymarket CTF Exchange';

export const EXCHANGE_CONTRACTS = {
  form2: '0xE111180000d2663C0091e4f400237545B87B996B',
  form2NegRisk: '0xe2222d279d744050d28e00520010520000310F59',
  form3: '0xe3333700cA9d93003F00f0F71f8515005F6c00Aa',
} as const;

export const ORDER_TYPE_TEXT =
  'Order(uint256 salt,address maker,address signer,uint256 tokenId,uint256 makerAmount,uint256 takerAmount,uint8 side,uint8 signatureType,uint256 timestamp,bytes32 metadata,bytes32 builder)';

export const ORDER_FIELDS = [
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

const TYPED_DATA_SIGN_FIELDS = [
  { name: 'contents', type: 'Order' },
  { name: 'name', type: 'string' },
  { name: 'version', type: 'string' },
  { name: 'chainId', type: 'uint256' },
  { name: 'verifyingContract', type: 'address' },
  { name: 'salt', type: 'bytes32' },
] as const;

export type TokenField = { tokenID: string } | { positionID: string };

/** The ticket's token under the name that picks the order form of the market's exchange version. */
export function orderTokenField(tokenId: string, versao: string | null | undefined): TokenField {
  if (versao == null || versao === 'v1') return { tokenID: tokenId };
  if (versao === 'v2') return { positionID: tokenId };
  throw new Error(signingTexts().versaoDesconhecida(versao));
}

export interface OrderDomain {
  name: string;
  version: '2' | '3';
  chainId: number;
  verifyingContract: Hex;
}

export function orderDomain(field: TokenField, negRisk: boolean): OrderDomain {
  if ('positionID' in field) {
    return { name: EXCHANGE_NAME, version: '3', chainId: CHAIN_ID, verifyingContract: EXCHANGE_CONTRACTS.form3 };
  }
  const verifyingContract = negRisk ? EXCHANGE_CONTRACTS.form2NegRisk : EXCHANGE_CONTRACTS.form2;
  return { name: EXCHANGE_NAME, version: '2', chainId: CHAIN_ID, verifyingContract };
}

export function orderMessage(o: SignedOrder | Omit<SignedOrder, 'signature'>) {
  return {
    salt: BigInt(o.salt),
    maker: o.maker as Hex,
    signer: o.signer as Hex,
    tokenId: BigInt(o.tokenId),
    makerAmount: BigInt(o.makerAmount),
    takerAmount: BigInt(o.takerAmount),
    side: o.side === 'BUY' ? 0 : 1,
    signatureType: o.signatureType,
    timestamp: BigInt(o.timestamp),
    metadata: o.metadata as Hex,
    builder: o.builder as Hex,
  };
}

type OrderMessage = ReturnType<typeof orderMessage>;

// The EIP-712 digest of an order, by hand: every field of an order is one
// 32-byte word, so the struct hash is one Keccak over twelve words, and the
// domain separators (three contracts) are worked out once per window. The
// library's general typed-data path re-validates and re-encodes the types on
// every click, and its hex texts between the hashes cost more than the hashes:
// the words stay bytes until the digest. Same digest, so the same
// deterministic signature.
const DOMAIN_TYPE_TEXT = 'EIP712Domain(string name,string version,uint256 chainId,address verifyingContract)';
let orderTypeHash: Uint8Array | null = null;
const domainSeparators = new Map<string, Uint8Array>();

function domainSeparator(domain: OrderDomain): Uint8Array {
  const id = `${domain.name}|${domain.version}|${domain.chainId}|${domain.verifyingContract}`;
  let separator = domainSeparators.get(id);
  if (separator === undefined) {
    separator = keccak256(
      encodeAbiParameters(
        [{ type: 'bytes32' }, { type: 'bytes32' }, { type: 'bytes32' }, { type: 'uint256' }, { type: 'address' }],
        [
          keccak256(toHex(DOMAIN_TYPE_TEXT)),
          keccak256(toHex(domain.name)),
          keccak256(toHex(domain.version)),
          BigInt(domain.chainId),
          domain.verifyingContract,
        ],
      ),
      'bytes',
    );
    domainSeparators.set(id, separator);
  }
  return separator;
}

/** Writes `value` as the 32-byte big-endian word at `at`. */
function putWord(out: Uint8Array, at: number, value: bigint): void {
  if (value < 0n || value >= 1n << 256n) throw new Error('order field out of range');
  for (let i = at + 31; i >= at && value > 0n; i--) {
    out[i] = Number(value & 0xffn);
    value >>= 8n;
  }
}

function putHexWord(out: Uint8Array, at: number, hex: Hex, bytes: number): void {
  const digits = hex.slice(2);
  if (digits.length !== bytes * 2 || !/^[0-9a-fA-F]*$/.test(digits)) throw new Error('order field is not hex of its size');
  const start = at + 32 - bytes;
  for (let i = 0; i < bytes; i++) out[start + i] = parseInt(digits.slice(2 * i, 2 * i + 2), 16);
}

export function orderDigest(domain: OrderDomain, msg: OrderMessage): Hex {
  orderTypeHash ??= keccak256(toHex(ORDER_TYPE_TEXT), 'bytes');
  const words = new Uint8Array(32 * 12);
  words.set(orderTypeHash, 0);
  putWord(words, 32, msg.salt);
  putHexWord(words, 64, msg.maker, 20);
  putHexWord(words, 96, msg.signer, 20);
  putWord(words, 128, msg.tokenId);
  putWord(words, 160, msg.makerAmount);
  putWord(words, 192, msg.takerAmount);
  putWord(words, 224, BigInt(msg.side));
  putWord(words, 256, BigInt(msg.signatureType));
  putWord(words, 288, msg.timestamp);
  putHexWord(words, 320, msg.metadata, 32);
  putHexWord(words, 352, msg.builder, 32);
  // "\x19\x01" ‖ domain separator ‖ struct hash
  const outer = new Uint8Array(2 + 32 + 32);
  outer[0] = 0x19;
  outer[1] = 0x01;
  outer.set(domainSeparator(domain), 2);
  outer.set(keccak256(words, 'bytes'), 34);
  return keccak256(outer);
}

async function orderSignature(account: LocalAccount, domain: OrderDomain, msg: OrderMessage): Promise<Hex> {
  if (account.sign) return account.sign({ hash: orderDigest(domain, msg) });
  return account.signTypedData({ domain, types: { Order: ORDER_FIELDS }, primaryType: 'Order', message: msg });
}

/** The deposit wallet's nested form: the inner signature, the app domain, the contents hash and the order type. */
async function depositWalletSignature(account: LocalAccount, domain: OrderDomain, msg: OrderMessage, wallet: Hex) {
  // The app domain is the order's own domain: its separator is the one the plain order's digest uses.
  const appDomainSeparator = toHex(domainSeparator(domain));
  const contents = keccak256(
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
  const inner = await account.signTypedData({
    domain,
    types: { TypedDataSign: TYPED_DATA_SIGN_FIELDS, Order: ORDER_FIELDS },
    primaryType: 'TypedDataSign',
    message: {
      contents: msg,
      name: 'DepositWallet',
      version: '1',
      chainId: BigInt(CHAIN_ID),
      verifyingContract: wallet,
      salt: ZERO32,
    },
  });
  const typeBytes = toHex(ORDER_TYPE_TEXT);
  const typeLength = toHex((typeBytes.length - 2) / 2, { size: 2 });
  return concat([inner, appDomainSeparator, contents, typeBytes, typeLength]);
}

/** Where the salt and the order's time come from; tests fix both. */
export interface OrderEntropy {
  random(): number;
  nowMs(): number;
}

const systemEntropy: OrderEntropy = { random: Math.random, nowMs: Date.now };

const last6 = (id: string) => id.slice(-6);

export function checkSignedPrice(
  order: Pick<SignedOrder, 'makerAmount' | 'takerAmount' | 'tokenId'>,
  ticket: OrderTicket,
  side: OrderSide,
): void {
  const maker = Number(order.makerAmount);
  const taker = Number(order.takerAmount);
  const implied = side === 'SELL' ? taker / maker : maker / taker;
  if (!Number.isFinite(implied)) return;
  if (Math.abs(implied - ticket.price) <= ticket.tick / 4) return;
  logDiag('assinatura.repreco', {
    token: last6(ticket.tokenId),
    lado: side,
    pedido: ticket.price,
    assinado: Math.round(implied * 1e6) / 1e6,
    tick: ticket.tick,
  });
  throw new Error(
    `A ordem sairia em $${implied.toFixed(3)} (odd ${(1 / implied).toFixed(2)}), não em $${ticket.price.toFixed(3)} ` +
      `(odd ${(1 / ticket.price).toFixed(2)}) — nada foi enviado. Reabra a ladder para recarregar o tick do mercado.`,
  );
}

/**
 * Builds and signs the order of a ticket. The ticket's tick decides the
 * rounding; the context gives the funder, the signature type, the contract
 * and the order form.
 */
export async function buildSignedOrder(
  _clob: unknown,
  account: LocalAccount,
  context: SigningContext,
  ticket: OrderTicket,
  side: OrderSide = 'BUY',
  entropy: OrderEntropy = systemEntropy,
): Promise<SignedOrder> {
  const tick = matchTickSize(ticket.tick);
  logDiag('assinatura.tick', {
    token: last6(ticket.tokenId),
    tick,
    preco: ticket.price,
    lado: side,
    tickMeta: context.tick_size,
    divergiu: !(Math.abs(Number(context.tick_size) - Number(tick)) <= 1e-9),
  });
  const field = orderTokenField(ticket.tokenId, context.versao);
  const domain = orderDomain(field, context.neg_risk);
  const { makerAmount, takerAmount } = orderAmounts(side, ticket.size, ticket.price, tick);
  const depositWallet = context.signature_type === SIGNATURE_TYPES.DEPOSIT_WALLET;
  const nowMs = entropy.nowMs();

  const unsigned: Omit<SignedOrder, 'signature'> = {
    salt: String(Math.round(entropy.random() * nowMs)),
    maker: context.funder_address,
    signer: depositWallet ? context.funder_address : account.address,
    tokenId: ticket.tokenId,
    makerAmount,
    takerAmount,
    side,
    signatureType: context.signature_type,
    timestamp: String(nowMs),
    expiration: '0',
    metadata: ZERO32,
    builder: BUILDER_CODE,
  };
  const msg = orderMessage(unsigned);
  const signature = depositWallet
    ? await depositWalletSignature(account, domain, msg, context.funder_address as Hex)
    : await orderSignature(account, domain, msg);
  const order: SignedOrder = { ...unsigned, signature };
  checkSignedPrice(order, ticket, side);
  return order;
}
