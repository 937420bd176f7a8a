/**
 * Merges and version-2 approvals through the vendor's relay: central prepares
 * the wallet's facts, the key signs a batch of calls (only through the batch
 * signer, which holds every call against the allowed contracts), central
 * submits it and the transaction is followed until it is confirmed.
 */
import { centralPaths } from '@app/apiPaths';
import { CentralError, fetchApi } from '@app/central';
import { LOOKUP_TIMEOUT_MS, withTimeout } from '@app/fetchWithTimeout';
import { errorText, isRecord } from '@app/guards';
import { signWalletBatch } from '@account/batchSigner';
import { signerAddress } from '@account/localSigner';
import type { TypedSignature } from '@account/localSigner';
import { loadSigningModules } from '@account/signingModules';
import { getL2Creds, type L2Creds } from '@account/vault';
import type { WalletBatch } from '@account/walletBatch';
import { approvalCalls, mergeCalls, toCollateralUnits, type AbiEncoder } from './calls';
import type {
  BatchResult,
  MergePrepAnswer,
  MergeResult,
  RelayerTxState,
  V2PrepAnswer,
  V2Status,
  WalletBatchRequest,
  WalletCall,
} from './records';

export const RELAYER_POLL = { vezes: 60, intervaloMs: 2_000, prazoSeg: 600 } as const;

/**
 * The following of a transaction ends this long after it began, whatever its
 * checks do: the 60 waits, and one interval for the last check's answer. Each
 * check is bounded by the lookup bound and by what is left of this.
 */
const FOLLOW_MS = (RELAYER_POLL.vezes + 1) * RELAYER_POLL.intervaloMs;

const DEPOSIT_WALLET = 3;

/** Everything the relay calls reach; tests hand in their own. */
export interface RelayerDeps {
  getL2Creds(): Promise<L2Creds | null>;
  signerAddress(): Promise<string | null>;
  fetchApi(path: string, init?: RequestInit): Promise<unknown>;
  signBatch(batch: WalletBatch, to: string): Promise<TypedSignature>;
  abi(): Promise<AbiEncoder>;
  /** Milliseconds of the local clock. */
  now(): number;
  sleep(ms: number): Promise<void>;
}

export const defaultRelayerDeps: RelayerDeps = {
  getL2Creds,
  signerAddress,
  fetchApi: (path, init) => fetchApi(path, init),
  signBatch: signWalletBatch,
  abi: loadSigningModules,
  now: () => Date.now(),
  sleep: (ms) => new Promise((r) => setTimeout(r, ms)),
};

const text = (v: unknown) => (v == null ? '' : String(v));

function mergePrepOf(v: unknown): MergePrepAnswer {
  const r = isRecord(v) ? v : {};
  return {
    configurado: r.configurado === true,
    deployed: r.deployed === true,
    pares: Number(r.pares) || 0,
    factory: text(r.factory),
    chainId: Number(r.chainId),
    nonce: r.nonce as string | number,
    adapter: text(r.adapter),
    collateral: text(r.collateral),
    conditionalTokens: text(r.conditionalTokens),
    aprovado: r.aprovado === true,
    versao: text(r.versao),
  };
}

function v2PrepOf(v: unknown): V2PrepAnswer {
  const r = isRecord(v) ? v : {};
  return {
    configurado: r.configurado === true,
    deployed: r.deployed === true,
    nonce: typeof r.nonce === 'number' || typeof r.nonce === 'string' ? r.nonce : undefined,
    factory: text(r.factory),
    chainId: Number(r.chainId),
    collateral: text(r.collateral),
    exchange: text(r.exchange),
    positionManager: text(r.positionManager),
    colateralAprovado: r.colateralAprovado === true,
    posicoesAprovado: r.posicoesAprovado === true,
  };
}

/** Central without relay support answers "not found". */
function isNotFound(e: unknown): boolean {
  if (e instanceof CentralError && e.status === 404) return true;
  const t = errorText(e).toLowerCase();
  return t.includes('not found') || t.includes('404');
}

/** The shortest decimal text of a number of shares. */
const shortest = (n: number) => String(Number(n.toFixed(6)));

export interface SubmitRequest {
  /** The key's address. */
  signer: string;
  carteira: string;
  factory: string;
  chainId: number;
  nonce: string | number;
  chamadas: WalletCall[];
  metadata: string;
  /** The market's kind, for a merge. */
  negRisk?: boolean;
  aoMudarEstado?(estado: string): void;
}

export async function submitWalletBatch(p: SubmitRequest, d: RelayerDeps = defaultRelayerDeps): Promise<BatchResult> {
  const deadline = String(Math.floor(d.now() / 1000) + RELAYER_POLL.prazoSeg);
  const { assinatura } = await d.signBatch(
    {
      carteira: p.carteira,
      factory: p.factory,
      chainId: p.chainId,
      nonce: p.nonce,
      deadline,
      chamadas: p.chamadas,
      negRisk: p.negRisk,
    },
    p.factory,
  );
  const body: WalletBatchRequest = {
    type: 'WALLET',
    from: p.signer,
    to: p.factory,
    nonce: p.nonce,
    signature: assinatura,
    metadata: p.metadata,
    depositWalletParams: { depositWallet: p.carteira, deadline, calls: [...p.chamadas] },
  };
  const answer = await d.fetchApi(centralPaths.relayerSubmit(), { method: 'POST', body: JSON.stringify(body) });
  const txId = text(isRecord(answer) ? answer.transactionID : undefined);
  if (!txId) return { ok: false, detalhe: 'o relayer não devolveu o id da transação' };
  const followUntil = d.now() + FOLLOW_MS;
  for (let i = 0; i < RELAYER_POLL.vezes; i++) {
    // Slow checks have used the time of the waits that would follow.
    if (followUntil - d.now() <= RELAYER_POLL.intervaloMs) break;
    await d.sleep(RELAYER_POLL.intervaloMs);
    const left = followUntil - d.now();
    if (left <= 0) break;
    let tx: RelayerTxState;
    try {
      const got = await withTimeout(Math.min(LOOKUP_TIMEOUT_MS, left), (signal) =>
        d.fetchApi(centralPaths.relayerTx(txId), { signal }),
      );
      tx = isRecord(got) ? got : {};
    } catch {
      continue;
    }
    const state = text(tx.state);
    if (!state) continue;
    p.aoMudarEstado?.(state);
    if (state === 'STATE_CONFIRMED') return { ok: true, txId, hash: text(tx.transactionHash) };
    if (state === 'STATE_FAILED' || state === 'STATE_INVALID') {
      return { ok: false, detalhe: text(tx.errorMsg) || text(tx.error_msg) || state };
    }
  }
  return { ok: false, detalhe: 'sem confirmação em 2 min — confira antes de tentar de novo' };
}

export interface MergeRequest {
  conditionId: string;
  negRisk: boolean;
  tokenSim: string;
  tokenNao: string;
  /** The free pairs, in shares. */
  maxCotas: number;
  versao: string | null;
  aoMudarEstado?(estado: string): void;
}

export async function mergePairs(req: MergeRequest, d: RelayerDeps = defaultRelayerDeps): Promise<MergeResult> {
  const creds = await d.getL2Creds();
  if (!creds?.funder || creds.signatureType !== DEPOSIT_WALLET) return { ok: false, motivo: 'carteira-nao-suportada' };
  const signer = await d.signerAddress();
  if (!signer) return { ok: false, motivo: 'falhou', detalhe: 'chave não armada' };
  let prep: MergePrepAnswer;
  try {
    prep = mergePrepOf(
      await d.fetchApi(
        centralPaths.relayerMergePrep({
          signer,
          wallet: creds.funder,
          conditionId: req.conditionId,
          negRisk: req.negRisk ? 'true' : 'false',
          yes: req.tokenSim,
          no: req.tokenNao,
          versao: req.versao === 'v2' ? 'v2' : 'v1',
        }),
      ),
    );
  } catch (e) {
    if (isNotFound(e)) return { ok: false, motivo: 'nao-configurado' };
    throw e;
  }
  if (!prep.configurado) return { ok: false, motivo: 'nao-configurado' };
  if (!prep.deployed) return { ok: false, motivo: 'carteira-inexistente' };
  const amount = Math.min(prep.pares, toCollateralUnits(req.maxCotas));
  if (!(amount > 0)) return { ok: false, motivo: 'sem-pares' };
  const chamadas = mergeCalls(prep, req.conditionId, amount, await d.abi());
  const cotas = amount / 1_000_000;
  const r = await submitWalletBatch(
    {
      signer,
      carteira: creds.funder,
      factory: prep.factory,
      chainId: prep.chainId,
      nonce: prep.nonce,
      chamadas,
      metadata: `Juntar ${shortest(cotas)} pares`,
      negRisk: req.negRisk,
      aoMudarEstado: req.aoMudarEstado,
    },
    d,
  );
  return r.ok ? { ok: true, cotas, txId: r.txId, hash: r.hash } : { ok: false, motivo: 'falhou', detalhe: r.detalhe };
}

/** Whether the wallet may trade version-2 markets; null when no funder is configured. */
export async function v2ApprovalStatus(d: RelayerDeps = defaultRelayerDeps): Promise<V2Status | null> {
  const creds = await d.getL2Creds();
  if (!creds?.funder) return null;
  const deposit = creds.signatureType === DEPOSIT_WALLET;
  const signer = deposit ? await d.signerAddress() : null;
  const prep = v2PrepOf(await d.fetchApi(centralPaths.relayerV2Prep({ wallet: creds.funder, signer: signer ?? undefined })));
  const faltam = approvalCalls(prep, await d.abi()).length;
  if (faltam === 0) return { liberada: true };
  if (!deposit) return { liberada: false, comoLiberar: 'site', faltam };
  return { liberada: false, comoLiberar: prep.configurado && prep.deployed ? 'botao' : 'servidor', faltam };
}

/** Grants the missing version-2 approvals; null on success (or nothing to grant), else a text to show. */
export async function enableV2Markets(
  aoMudarEstado?: (estado: string) => void,
  d: RelayerDeps = defaultRelayerDeps,
): Promise<string | null> {
  const creds = await d.getL2Creds();
  if (!creds?.funder || creds.signatureType !== DEPOSIT_WALLET) return 'carteira-nao-suportada';
  const signer = await d.signerAddress();
  if (!signer) return 'chave não armada';
  const prep = v2PrepOf(await d.fetchApi(centralPaths.relayerV2Prep({ wallet: creds.funder, signer })));
  const chamadas = approvalCalls(prep, await d.abi());
  if (chamadas.length === 0) return null;
  if (!prep.configurado || !prep.deployed || prep.nonce === undefined) return 'servidor ainda não habilitado';
  const r = await submitWalletBatch(
    {
      signer,
      carteira: creds.funder,
      factory: prep.factory,
      chainId: prep.chainId,
      nonce: prep.nonce,
      chamadas,
      metadata: 'Liberar mercados V2',
      aoMudarEstado,
    },
    d,
  );
  return r.ok ? null : r.detalhe;
}
