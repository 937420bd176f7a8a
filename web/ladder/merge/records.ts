/** What the vendor's relay answers and what the ladder sends it. */
import type { WalletCall } from '@account/walletBatch';
import type { MergeRefusal } from '@app/texts/ladderIds';

export type { WalletCall } from '@account/walletBatch';
export { BATCH_TYPES, batchTypedData as batchTypedDataOf } from '@account/walletBatch';

/** The answer of GET /relayer/merge-prep. */
export interface MergePrepAnswer {
  configurado: boolean;
  deployed: boolean;
  /** Pairs the wallet holds on chain, in units of 10^-6 shares. */
  pares: number;
  factory: string;
  chainId: number;
  nonce: string | number;
  /** The adapter for version "v1", the router for "v2". */
  adapter: string;
  collateral: string;
  conditionalTokens: string;
  /** The conditional tokens already approve `adapter`. */
  aprovado: boolean;
  versao: string;
}

/** The answer of GET /relayer/v2-prep. */
export interface V2PrepAnswer {
  configurado: boolean;
  deployed: boolean;
  nonce?: string | number;
  factory: string;
  chainId: number;
  collateral: string;
  exchange: string;
  positionManager: string;
  colateralAprovado: boolean;
  posicoesAprovado: boolean;
}

/** The body of POST /relayer/submit, in this key order. */
export interface WalletBatchRequest {
  type: 'WALLET';
  from: string;
  to: string;
  nonce: string | number;
  signature: string;
  metadata: string;
  depositWalletParams: {
    depositWallet: string;
    deadline: string;
    calls: WalletCall[];
  };
}

/** The answer of GET /relayer/tx/<id>. */
export interface RelayerTxState {
  state?: string;
  transactionHash?: string;
  errorMsg?: string;
  error_msg?: string;
}

export type MergeMotivo = MergeRefusal;

export type MergeResult =
  { ok: true; cotas: number; txId: string; hash: string } | { ok: false; motivo: MergeMotivo; detalhe?: string };

export type BatchResult = { ok: true; txId: string; hash: string } | { ok: false; detalhe: string };

export type V2Status = { liberada: true } | { liberada: false; comoLiberar: 'botao' | 'servidor' | 'site'; faltam: number };

/** The ladder's verdict on a merge it ran. */
export type MergeVerdict = 'ok' | 'sem-pares' | 'falhou' | 'sem-suporte';
