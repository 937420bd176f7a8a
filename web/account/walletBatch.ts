/**
 * Wallet batches: the contract calls a deposit wallet runs in one relayed
 * transaction, the typed data its owner signs for them, and the short list of
 * contracts a batch may touch. Plain data only, so that the pages can name it
 * without loading the EVM library.
 */
import {
  CONTRACT_CONDITIONAL_TOKENS,
  CONTRACT_V1_ADAPTER,
  CONTRACT_V1_COLLATERAL,
  CONTRACT_V1_NEG_RISK_ADAPTER,
  CONTRACT_V2_COLLATERAL,
  CONTRACT_V2_POSITION_MANAGER,
  CONTRACT_V2_ROUTER,
} from '@app/endpoints';
import { FUNDER_CONTRACTS } from './accountTypes';

/** One call of a batch; `value` is the decimal text of the native amount sent with it. */
export interface WalletCall {
  target: string;
  value: string;
  data: string;
}

/**
 * The version-2 exchange, the same address orders of the third form are signed
 * for (named again here so that this file stays free of the EVM library).
 */
export const VERSION_2_EXCHANGE = '0xe3333700cA9d93003F00f0F71f8515005F6c00Aa';

/** The one chain the exchange's wallets live on. */
export const WALLET_CHAIN_ID = 137;

export const BATCH_TYPES = {
  Batch: [
    { name: 'wallet', type: 'address' },
    { name: 'nonce', type: 'uint256' },
    { name: 'deadline', type: 'uint256' },
    { name: 'calls', type: 'Call[]' },
  ],
  Call: [
    { name: 'target', type: 'address' },
    { name: 'value', type: 'uint256' },
    { name: 'data', type: 'bytes' },
  ],
} as const;

/** What a batch is made of before it is signed. */
export interface WalletBatch {
  /** The deposit wallet that runs the calls (also the typed data's verifying contract). */
  carteira: string;
  /** The deposit-wallet factory the relayer sends the batch to. */
  factory: string;
  chainId: number;
  nonce: string | number;
  /** Decimal text of unix seconds. */
  deadline: string;
  chamadas: readonly WalletCall[];
  /** The market's kind, for a merge; absent for approvals. */
  negRisk?: boolean;
}

/** The `Batch` typed data of a batch, as the wallet verifies it. */
export function batchTypedData(b: WalletBatch) {
  return {
    domain: {
      name: 'DepositWallet',
      version: '1',
      chainId: b.chainId,
      verifyingContract: b.carteira as `0x${string}`,
    },
    types: BATCH_TYPES,
    primaryType: 'Batch' as const,
    message: {
      wallet: b.carteira as `0x${string}`,
      nonce: BigInt(String(b.nonce)),
      deadline: BigInt(b.deadline),
      calls: b.chamadas.map((c) => ({
        target: c.target as `0x${string}`,
        value: BigInt(c.value),
        data: c.data as `0x${string}`,
      })),
    },
  };
}

/** The only calls a batch may hold, by their ABI. */
export const WALLET_CALLS_ABI = [
  {
    type: 'function',
    name: 'mergePositions',
    stateMutability: 'nonpayable',
    inputs: [
      { name: 'collateralToken', type: 'address' },
      { name: 'parentCollectionId', type: 'bytes32' },
      { name: 'conditionId', type: 'bytes32' },
      { name: 'partition', type: 'uint256[]' },
      { name: 'amount', type: 'uint256' },
    ],
    outputs: [],
  },
  {
    type: 'function',
    name: 'merge',
    stateMutability: 'nonpayable',
    inputs: [
      { name: 'conditionId', type: 'bytes31' },
      { name: 'amount', type: 'uint256' },
    ],
    outputs: [],
  },
  {
    type: 'function',
    name: 'setApprovalForAll',
    stateMutability: 'nonpayable',
    inputs: [
      { name: 'operator', type: 'address' },
      { name: 'approved', type: 'bool' },
    ],
    outputs: [],
  },
  {
    type: 'function',
    name: 'approve',
    stateMutability: 'nonpayable',
    inputs: [
      { name: 'spender', type: 'address' },
      { name: 'amount', type: 'uint256' },
    ],
    outputs: [{ name: '', type: 'bool' }],
  },
] as const;

/**
 * The addresses a batch may name, one per use. An empty address allows
 * nothing of its kind.
 */
export interface BatchAllowList {
  chainId: number;
  factory: string;
  /** The version-2 exchange: spender of the collateral and operator of the positions. */
  exchange: string;
  /** Collateral argument of a merge of conditional-token positions. */
  v1Collateral: string;
  conditionalTokens: string;
  /** The adapters that merge conditional-token positions, for ordinary and negative-risk markets. */
  v1Adapter: string;
  v1NegRiskAdapter: string;
  /** The version-2 router (the merge of a version-2 market). */
  router: string;
  v2Collateral: string;
  positionManager: string;
}

/** The build's list. */
export function buildAllowList(): BatchAllowList {
  return {
    chainId: WALLET_CHAIN_ID,
    factory: FUNDER_CONTRACTS.depositWalletFactory,
    exchange: VERSION_2_EXCHANGE,
    v1Collateral: CONTRACT_V1_COLLATERAL,
    conditionalTokens: CONTRACT_CONDITIONAL_TOKENS,
    v1Adapter: CONTRACT_V1_ADAPTER,
    v1NegRiskAdapter: CONTRACT_V1_NEG_RISK_ADAPTER,
    router: CONTRACT_V2_ROUTER,
    v2Collateral: CONTRACT_V2_COLLATERAL,
    positionManager: CONTRACT_V2_POSITION_MANAGER,
  };
}
