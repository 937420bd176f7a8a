import { decodeFunctionData, getAddress, isAddress, recoverTypedDataAddress } from '@account/testing/evm';
import { funderCandidates } from '@account/funders';
import { FUNDER_CONTRACTS } from '@account/accountTypes';
import { ENDPOINT_DEFAULTS } from '@app/endpointDefaults';
import { batchTypedData, VERSION_2_EXCHANGE, WALLET_CALLS_ABI, type WalletCall } from '@account/walletBatch';
import { definePeerModule, type PeerAnswer, type RecordedRequest } from '../registry';

/** The relay's facts of one wallet; a test changes them between steps. */
export interface RelayerWallet {
  configurado: boolean;
  deployed: boolean;
  /** Pairs held on chain, in 10^-6 units. */
  pares: number;
  nonce: number;
  aprovado: boolean;
  colateralAprovado: boolean;
  posicoesAprovado: boolean;
}

/** Laid over a prep answer built from the wallet's facts (a server that lies). */
export type PrepOverride = Record<string, unknown>;

export interface RelayerSubmit {
  body: Record<string, unknown>;
  /** Why the batch was refused; null when it was accepted. */
  refused: string | null;
  txId: string | null;
}

export interface RelayerPeerState {
  /** Facts by wallet in lower case; a wallet without facts is unknown to the relay (configurado false). */
  wallets: Map<string, RelayerWallet>;
  mergePrepOverride: PrepOverride | null;
  v2PrepOverride: PrepOverride | null;
  /** The states each accepted batch plays, one per poll, the last repeated. */
  states: { state: string; errorMsg?: string }[];
  submits: RelayerSubmit[];
  /** Called when a merge batch is confirmed, with the wallet and the merged units. */
  onMerged: ((wallet: string, units: number) => void) | null;
  /** Allowed distance between a batch's deadline and now + 600 s, in seconds. */
  deadlineToleranceS: number;
  /** What was last prepared per wallet in lower case, to hold its batch against. */
  prepared: Map<string, Prepared>;
  txs: Map<string, Tx>;
  nextTx: number;
}

declare module '../peers' {
  interface PeerState {
    relayer: RelayerPeerState;
  }
}

/** The build's contracts: the prep answers name what the interface is built to allow. */
const C = {
  factory: FUNDER_CONTRACTS.depositWalletFactory,
  conditionalTokens: ENDPOINT_DEFAULTS.CONTRACT_CONDITIONAL_TOKENS,
  v1Collateral: ENDPOINT_DEFAULTS.CONTRACT_V1_COLLATERAL,
  v1Adapter: ENDPOINT_DEFAULTS.CONTRACT_V1_ADAPTER,
  v1NegRiskAdapter: ENDPOINT_DEFAULTS.CONTRACT_V1_NEG_RISK_ADAPTER,
  router: ENDPOINT_DEFAULTS.CONTRACT_V2_ROUTER,
  v2Collateral: ENDPOINT_DEFAULTS.CONTRACT_V2_COLLATERAL,
  positionManager: ENDPOINT_DEFAULTS.CONTRACT_V2_POSITION_MANAGER,
  exchange: VERSION_2_EXCHANGE,
};

export const emptyWallet = (over: Partial<RelayerWallet> = {}): RelayerWallet => ({
  configurado: true,
  deployed: true,
  pares: 0,
  nonce: 0,
  aprovado: true,
  colateralAprovado: true,
  posicoesAprovado: true,
  ...over,
});

const low = (a: unknown) => String(a ?? '').toLowerCase();
const same = (a: unknown, b: string) => typeof a === 'string' && isAddress(a) && low(a) === low(b);

/** What the relay last prepared for a wallet, to hold the calls of its batch against. */
type Prepared =
  { kind: 'merge'; answer: Record<string, unknown>; negRisk: boolean } | { kind: 'v2'; answer: Record<string, unknown> };

function mergePrep(w: RelayerWallet | undefined, q: Record<string, string>): Record<string, unknown> {
  const v2 = q.versao === 'v2';
  const negRisk = q.negRisk === 'true';
  return {
    configurado: w?.configurado ?? false,
    deployed: w?.deployed ?? false,
    pares: w?.pares ?? 0,
    factory: C.factory,
    chainId: 137,
    nonce: w?.nonce ?? 0,
    adapter: v2 ? C.router : negRisk ? C.v1NegRiskAdapter : C.v1Adapter,
    collateral: C.v1Collateral,
    conditionalTokens: C.conditionalTokens,
    aprovado: w?.aprovado ?? false,
    versao: v2 ? 'v2' : 'v1',
  };
}

function v2Prep(w: RelayerWallet | undefined): Record<string, unknown> {
  return {
    configurado: w?.configurado ?? false,
    deployed: w?.deployed ?? false,
    nonce: w?.nonce ?? 0,
    factory: C.factory,
    chainId: 137,
    collateral: C.v2Collateral,
    exchange: C.exchange,
    positionManager: C.positionManager,
    colateralAprovado: w?.colateralAprovado ?? false,
    posicoesAprovado: w?.posicoesAprovado ?? false,
  };
}

class Refused extends Error {}
const check = (ok: boolean, why: string) => {
  if (!ok) throw new Refused(why);
};

/** Holds the calls against what was prepared; returns the merged units of a merge batch. */
function checkCalls(calls: WalletCall[], p: Prepared, w: RelayerWallet): number {
  const a = p.answer;
  let merged = 0;
  const expected: string[] = [];
  if (p.kind === 'merge') {
    if (!a.aprovado) expected.push('setApprovalForAll');
    expected.push(a.versao === 'v2' ? 'merge' : 'mergePositions');
  } else {
    if (!a.colateralAprovado) expected.push('approve');
    if (!a.posicoesAprovado) expected.push('setApprovalForAll');
  }
  check(calls.length === expected.length, `calls: ${calls.length} for ${expected.join(',')}`);
  calls.forEach((c, i) => {
    check(String(c.value) === '0', `calls[${i}].value`);
    const d = decodeFunctionData({
      abi: WALLET_CALLS_ABI,
      data: c.data as `0x${string}`,
    });
    check(d.functionName === expected[i], `calls[${i}]: ${d.functionName}`);
    switch (d.functionName) {
      case 'setApprovalForAll':
        if (p.kind === 'merge')
          check(same(c.target, String(a.conditionalTokens)) && same(d.args[0], String(a.adapter)), `calls[${i}] approval`);
        else check(same(c.target, String(a.positionManager)) && same(d.args[0], String(a.exchange)), `calls[${i}] operator`);
        check(d.args[1] === true, `calls[${i}] approved`);
        break;
      case 'approve':
        check(same(c.target, String(a.collateral)) && same(d.args[0], String(a.exchange)), `calls[${i}] approve`);
        break;
      case 'merge':
        check(same(c.target, String(a.adapter)), `calls[${i}] router`);
        merged = Number(d.args[1]);
        break;
      case 'mergePositions':
        check(same(c.target, String(a.adapter)) && same(d.args[0], String(a.collateral)), `calls[${i}] merge`);
        check(d.args[3].length === 2 && d.args[3][0] === 1n && d.args[3][1] === 2n, `calls[${i}] partition`);
        merged = Number(d.args[4]);
        break;
    }
  });
  if (p.kind === 'merge') check(merged > 0 && merged <= w.pares, `amount ${merged} of ${w.pares}`);
  return merged;
}

async function verifySubmit(
  body: Record<string, unknown>,
  prepared: Map<string, Prepared>,
  state: RelayerPeerState,
): Promise<{ wallet: string; merged: number; kind: Prepared['kind'] }> {
  check(
    JSON.stringify(Object.keys(body)) ===
      JSON.stringify(['type', 'from', 'to', 'nonce', 'signature', 'metadata', 'depositWalletParams']),
    'keys',
  );
  check(body.type === 'WALLET', 'type');
  check(typeof body.from === 'string' && isAddress(body.from), 'from');
  const from = getAddress(String(body.from));
  check(same(body.to, C.factory), 'to: not the factory');
  const params = (body.depositWalletParams ?? {}) as Record<string, unknown>;
  const wallet = String(params.depositWallet ?? '');
  const own = funderCandidates(from).filter((c) => c.tipo === 'DEPOSIT_UUPS' || c.tipo === 'DEPOSIT_BEACON');
  check(
    own.some((c) => same(wallet, c.address)),
    'depositWallet: not a wallet of the signer',
  );
  const w = state.wallets.get(low(wallet));
  check(!!w && w.configurado && w.deployed, 'wallet unknown');
  check(String(body.nonce) === String(w!.nonce), `nonce ${String(body.nonce)}`);
  const deadline = Number(params.deadline);
  check(
    typeof params.deadline === 'string' && Math.abs(deadline - (Math.floor(Date.now() / 1000) + 600)) <= state.deadlineToleranceS,
    `deadline ${String(params.deadline)}`,
  );
  const calls = (params.calls ?? []) as WalletCall[];
  const p = prepared.get(low(wallet));
  check(!!p, 'nothing prepared');
  const merged = checkCalls(calls, p!, w!);
  const typed = batchTypedData({
    carteira: wallet,
    factory: C.factory,
    chainId: 137,
    nonce: String(body.nonce),
    deadline: String(params.deadline),
    chamadas: calls,
  });
  const signer = await recoverTypedDataAddress({
    ...typed,
    signature: String(body.signature) as `0x${string}`,
  });
  check(signer === from, 'signature: not from the signer');
  return { wallet: low(wallet), merged, kind: p!.kind };
}

interface Tx {
  wallet: string;
  merged: number;
  kind: Prepared['kind'];
  polls: number;
  done: boolean;
}

/** The vendor's relay: prep answers from the wallet's facts, verified batches, scripted transaction states. */
export default definePeerModule({
  setup(peers) {
    peers.state.relayer = {
      wallets: new Map(),
      mergePrepOverride: null,
      v2PrepOverride: null,
      states: [{ state: 'STATE_MINED' }, { state: 'STATE_CONFIRMED' }],
      submits: [],
      onMerged: null,
      deadlineToleranceS: 30,
      prepared: new Map(),
      txs: new Map(),
      nextTx: 1,
    };
  },
  routes: (() => {
    const walletOf = (req: RecordedRequest) => low(req.query.wallet);
    return [
      {
        service: 'central' as const,
        method: 'GET',
        path: '/relayer/merge-prep',
        handle: ({ req, peers }): PeerAnswer => {
          const s = peers.state.relayer;
          const answer = {
            ...mergePrep(s.wallets.get(walletOf(req)), req.query),
            ...s.mergePrepOverride,
          };
          s.prepared.set(walletOf(req), {
            kind: 'merge',
            answer,
            negRisk: req.query.negRisk === 'true',
          });
          return { body: answer };
        },
      },
      {
        service: 'central' as const,
        method: 'GET',
        path: '/relayer/v2-prep',
        handle: ({ req, peers }): PeerAnswer => {
          const s = peers.state.relayer;
          const answer = {
            ...v2Prep(s.wallets.get(walletOf(req))),
            ...s.v2PrepOverride,
          };
          s.prepared.set(walletOf(req), { kind: 'v2', answer });
          return { body: answer };
        },
      },
      {
        service: 'central' as const,
        method: 'POST',
        path: '/relayer/submit',
        handle: async ({ req, peers }): Promise<PeerAnswer> => {
          const s = peers.state.relayer;
          let body: Record<string, unknown>;
          try {
            body = JSON.parse(req.body) as Record<string, unknown>;
          } catch {
            return { status: 400, body: { detail: 'not JSON' } };
          }
          try {
            const v = await verifySubmit(body, s.prepared, s);
            const txId = `tx-${s.nextTx++}`;
            s.txs.set(txId, { ...v, polls: 0, done: false });
            s.submits.push({ body, refused: null, txId });
            return { body: { transactionID: txId, state: 'STATE_NEW' } };
          } catch (e) {
            if (!(e instanceof Refused)) throw e;
            s.submits.push({ body, refused: e.message, txId: null });
            return {
              status: 400,
              body: { detail: `batch refused: ${e.message}` },
            };
          }
        },
      },
      {
        service: 'central' as const,
        method: 'GET',
        path: '/relayer/tx/:id',
        handle: ({ params, peers }): PeerAnswer => {
          const s = peers.state.relayer;
          const tx = s.txs.get(params.id);
          if (!tx) return { status: 404, body: { detail: 'Not Found' } };
          const step = s.states[Math.min(tx.polls, s.states.length - 1)];
          tx.polls += 1;
          if (step.state === 'STATE_CONFIRMED' && !tx.done) {
            tx.done = true;
            const w = s.wallets.get(tx.wallet);
            if (w) {
              w.nonce += 1;
              if (tx.kind === 'merge') {
                w.pares -= tx.merged;
                w.aprovado = true;
                s.onMerged?.(tx.wallet, tx.merged);
              } else {
                w.colateralAprovado = true;
                w.posicoesAprovado = true;
              }
            }
          }
          return {
            body: {
              ...step,
              transactionHash: step.state === 'STATE_CONFIRMED' ? `0x${'ab'.repeat(32)}` : undefined,
            },
          };
        },
      },
    ];
  })(),
});
