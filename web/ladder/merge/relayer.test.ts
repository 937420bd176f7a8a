import { afterEach, describe, expect, it, vi } from 'vitest';
import { decodeFunctionData, encodeFunctionData } from 'viem';
import { CentralError } from '@app/central';
import { WALLET_CALLS_ABI, type WalletBatch } from '@account/walletBatch';
import type { L2Creds } from '@account/vault';
import { enableV2Markets, mergePairs, submitWalletBatch, v2ApprovalStatus, type RelayerDeps } from './relayer';

const SIGNER = '0x1111111111111111111111111111111111111111';
const FUNDER = '0x2222222222222222222222222222222222222222';
const FACTORY = '0x00000000000Fb5C9ADea0298D729A0CB3823Cc07';
const COND = `0x${'34'.repeat(31)}00`;
const NOW_MS = 1_765_000_000_123;

const MERGE_PREP = {
  configurado: true,
  deployed: true,
  pares: 20_000_000,
  factory: FACTORY,
  chainId: 137,
  nonce: 9,
  adapter: '0xAdA100Db00Ca00073811820692005400218FcE1f',
  collateral: '0xC011a7E12a19f7B1f670d46F03B03f3342E82DFB',
  conditionalTokens: '0x4D97DCd97eC945f40cF65F87097ACe5EA0476045',
  aprovado: true,
  versao: 'v1',
};
const V2_PREP = {
  configurado: true,
  deployed: true,
  nonce: 4,
  factory: FACTORY,
  chainId: 137,
  collateral: '0xC011a7E12a19f7B1f670d46F03B03f3342E82DFB',
  exchange: '0xe3333700cA9d93003F00f0F71f8515005F6c00Aa',
  positionManager: '0x006F54F7f9A22e0000CC2AB60031000000ae9fEF',
  colateralAprovado: false,
  posicoesAprovado: false,
};

type Answer = unknown | ((path: string, init?: RequestInit) => unknown);

/** A relay whose answers are given per path prefix; every request and signature is recorded. */
function relay(
  answers: Record<string, Answer[] | Answer>,
  creds: Partial<L2Creds> | null = { funder: FUNDER, signatureType: 3 },
) {
  const requests: { path: string; init?: RequestInit }[] = [];
  const signed: { batch: WalletBatch; to: string }[] = [];
  const sleeps: number[] = [];
  const d: RelayerDeps = {
    getL2Creds: async () => (creds ? { key: 'k', secret: 's', passphrase: 'p', ...creds } : null),
    signerAddress: async () => SIGNER,
    fetchApi: async (path, init) => {
      requests.push({ path, init });
      const key = Object.keys(answers).find((k) => path.startsWith(k));
      if (!key) throw new Error(`unexpected ${path}`);
      const list = answers[key];
      const a = Array.isArray(list) ? (list.length > 1 ? list.shift() : list[0]) : list;
      const v = typeof a === 'function' ? (a as (p: string, i?: RequestInit) => unknown)(path, init) : a;
      if (v instanceof Error) throw v;
      return v;
    },
    signBatch: async (batch, to) => {
      signed.push({ batch, to });
      return { assinatura: '0xsig', signer: SIGNER };
    },
    abi: async () => ({ encodeFunctionData }),
    now: () => NOW_MS,
    sleep: async (ms) => void sleeps.push(ms),
  };
  return { d, requests, signed, sleeps };
}

const confirmed = { state: 'STATE_CONFIRMED', transactionHash: '0xhash' };
const mergeReq = (maxCotas = 12.34) => ({
  conditionId: COND,
  negRisk: false,
  tokenSim: '111',
  tokenNao: '222',
  maxCotas,
  versao: 'v1',
});

describe('mergePairs', () => {
  it('asks the prep in its order, signs the smaller amount and sends the request in its key order', async () => {
    const r = relay({ '/relayer/merge-prep': MERGE_PREP, '/relayer/submit': { transactionID: 77 }, '/relayer/tx/': confirmed });
    const states: string[] = [];
    const out = await mergePairs({ ...mergeReq(), aoMudarEstado: (s) => states.push(s) }, r.d);
    expect(out).toEqual({ ok: true, cotas: 12.34, txId: '77', hash: '0xhash' });
    expect(r.requests[0].path).toBe(
      `/relayer/merge-prep?signer=${SIGNER}&wallet=${FUNDER}&conditionId=${COND}&negRisk=false&yes=111&no=222&versao=v1`,
    );
    const sent = JSON.parse(String(r.requests[1].init?.body)) as Record<string, unknown>;
    expect(Object.keys(sent)).toEqual(['type', 'from', 'to', 'nonce', 'signature', 'metadata', 'depositWalletParams']);
    expect(sent).toMatchObject({
      type: 'WALLET',
      from: SIGNER,
      to: FACTORY,
      nonce: 9,
      signature: '0xsig',
      metadata: 'Juntar 12.34 pares',
    });
    const params = sent.depositWalletParams as { depositWallet: string; deadline: string; calls: { data: string }[] };
    expect(Object.keys(params)).toEqual(['depositWallet', 'deadline', 'calls']);
    expect(params.deadline).toBe(String(Math.floor(NOW_MS / 1000) + 600));
    expect(decodeFunctionData({ abi: WALLET_CALLS_ABI, data: params.calls[0].data as `0x${string}` }).args[4]).toBe(12_340_000n);
    expect(r.signed[0]).toMatchObject({
      to: FACTORY,
      batch: { carteira: FUNDER, chainId: 137, nonce: 9, negRisk: false, deadline: params.deadline },
    });
    expect(r.requests[2].path).toBe('/relayer/tx/77');
    expect(states).toEqual(['STATE_CONFIRMED']);
  });

  it('merges only what the wallet holds on chain', async () => {
    const r = relay({
      '/relayer/merge-prep': { ...MERGE_PREP, pares: 5_000_000 },
      '/relayer/submit': { transactionID: 'a' },
      '/relayer/tx/': confirmed,
    });
    expect(await mergePairs(mergeReq(), r.d)).toMatchObject({ ok: true, cotas: 5 });
    expect(JSON.parse(String(r.requests[1].init?.body))).toMatchObject({ metadata: 'Juntar 5 pares' });
  });

  it.each<[string, Partial<L2Creds> | null | undefined, Answer, object]>([
    ['no funder', { signatureType: 3 }, MERGE_PREP, { ok: false, motivo: 'carteira-nao-suportada' }],
    ['a safe wallet', { funder: FUNDER, signatureType: 2 }, MERGE_PREP, { ok: false, motivo: 'carteira-nao-suportada' }],
    ['a 404', undefined, new CentralError(404, ''), { ok: false, motivo: 'nao-configurado' }],
    ['"Not Found"', undefined, new CentralError(400, 'Route Not Found'), { ok: false, motivo: 'nao-configurado' }],
    ['a text with 404', undefined, new Error('HTTP 404'), { ok: false, motivo: 'nao-configurado' }],
    ['configurado false', undefined, { ...MERGE_PREP, configurado: false }, { ok: false, motivo: 'nao-configurado' }],
    ['deployed false', undefined, { ...MERGE_PREP, deployed: false }, { ok: false, motivo: 'carteira-inexistente' }],
    ['no pairs on chain', undefined, { ...MERGE_PREP, pares: 0 }, { ok: false, motivo: 'sem-pares' }],
  ])('%s → %j, nothing signed', async (_name, creds, prep, want) => {
    const r = relay({ '/relayer/merge-prep': prep }, creds === undefined ? { funder: FUNDER, signatureType: 3 } : creds);
    expect(await mergePairs(mergeReq(), r.d)).toEqual(want);
    expect(r.signed).toEqual([]);
  });

  it('answers "falhou" with no key, passes other prep failures on, and refuses a bad version-2 condition before signing', async () => {
    const noKey = relay({});
    noKey.d.signerAddress = async () => null;
    expect(await mergePairs(mergeReq(), noKey.d)).toEqual({ ok: false, motivo: 'falhou', detalhe: 'chave não armada' });
    const down = relay({ '/relayer/merge-prep': new CentralError(500, 'boom') });
    await expect(mergePairs(mergeReq(), down.d)).rejects.toThrow('boom');
    const v2 = relay({ '/relayer/merge-prep': { ...MERGE_PREP, versao: 'v2' } });
    await expect(mergePairs({ ...mergeReq(), conditionId: `0x${'34'.repeat(32)}`, versao: 'v2' }, v2.d)).rejects.toThrow(
      'não cabe em bytes31',
    );
    expect(v2.signed).toEqual([]);
    expect(v2.requests[0].path).toContain('versao=v2');
  });
});

const submit = (d: RelayerDeps, aoMudarEstado?: (s: string) => void) =>
  submitWalletBatch(
    {
      signer: SIGNER,
      carteira: FUNDER,
      factory: FACTORY,
      chainId: 137,
      nonce: '1',
      chamadas: [],
      metadata: 'm',
      aoMudarEstado,
    },
    d,
  );

describe('submitWalletBatch', () => {
  it.each<[string, Answer[], object, string[]]>([
    [
      'a middle state then confirmed',
      [{ state: 'STATE_MINED' }, confirmed],
      { ok: true, txId: 't', hash: '0xhash' },
      ['STATE_MINED', 'STATE_CONFIRMED'],
    ],
    [
      'failed with errorMsg',
      [{ state: 'STATE_FAILED', errorMsg: 'reverted', error_msg: 'x' }],
      { ok: false, detalhe: 'reverted' },
      ['STATE_FAILED'],
    ],
    [
      'invalid with error_msg',
      [{ state: 'STATE_INVALID', error_msg: 'bad nonce' }],
      { ok: false, detalhe: 'bad nonce' },
      ['STATE_INVALID'],
    ],
    ['failed with no text', [{ state: 'STATE_FAILED' }], { ok: false, detalhe: 'STATE_FAILED' }, ['STATE_FAILED']],
    [
      'failed polls and empty states count as no answer',
      [new Error('down'), {}, { state: '' }, confirmed],
      { ok: true, txId: 't', hash: '0xhash' },
      ['STATE_CONFIRMED'],
    ],
  ])('%s', async (_name, polls, want, states) => {
    const r = relay({ '/relayer/submit': { transactionID: 't' }, '/relayer/tx/': polls });
    const seen: string[] = [];
    expect(await submit(r.d, (s) => seen.push(s))).toEqual(want);
    expect(seen).toEqual(states);
    expect(r.sleeps.every((ms) => ms === 2_000)).toBe(true);
  });

  it('gives up after 60 polls 2 s apart, and fails at once without a transaction id', async () => {
    const r = relay({ '/relayer/submit': { transactionID: 't' }, '/relayer/tx/': { state: 'STATE_NEW' } });
    expect(await submit(r.d)).toEqual({ ok: false, detalhe: 'sem confirmação em 2 min — confira antes de tentar de novo' });
    expect(r.sleeps).toEqual(Array(60).fill(2_000));
    expect(r.requests.filter((q) => q.path.startsWith('/relayer/tx/'))).toHaveLength(60);
    const noId = relay({ '/relayer/submit': { transactionID: '' } });
    expect(await submit(noId.d)).toEqual({ ok: false, detalhe: 'o relayer não devolveu o id da transação' });
    const refused = relay({ '/relayer/submit': new CentralError(400, 'nonce used') });
    await expect(submit(refused.d)).rejects.toThrow('nonce used');
  });
});

describe('following a transaction against a silent relay', () => {
  afterEach(() => vi.useRealTimers());

  it.each<[string, (path: string, init?: RequestInit) => Promise<unknown>]>([
    [
      'a check that never answers',
      (_path, init) =>
        new Promise((_resolve, reject) => {
          init?.signal?.addEventListener('abort', () => reject(init.signal!.reason as Error));
        }),
    ],
    [
      'checks that answer just inside their bound',
      (_path, init) =>
        new Promise((resolve, reject) => {
          const t = setTimeout(() => resolve({ state: 'STATE_NEW' }), 9_999);
          init?.signal?.addEventListener('abort', () => (clearTimeout(t), reject(init.signal!.reason as Error)));
        }),
    ],
  ])('%s: gives up within the 2-minute limit, its checks bounded', async (_case, check) => {
    vi.useFakeTimers({ now: NOW_MS });
    const r = relay({ '/relayer/submit': { transactionID: 't' }, '/relayer/tx/': check });
    r.d.now = () => Date.now();
    r.d.sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const seen = { result: null as unknown };
    void submit(r.d).then((x) => (seen.result = x));
    await vi.advanceTimersByTimeAsync(110_000);
    expect(seen.result).toBeNull();
    await vi.advanceTimersByTimeAsync(12_000);
    expect(seen.result).toEqual({ ok: false, detalhe: 'sem confirmação em 2 min — confira antes de tentar de novo' });
    const checks = r.requests.filter((q) => q.path.startsWith('/relayer/tx/'));
    expect(checks.every((q) => q.init?.signal instanceof AbortSignal)).toBe(true);
  });
});

describe('version-2 approvals', () => {
  it.each<[string, Partial<L2Creds> | null, object, object | null, string]>([
    ['no funder', null, V2_PREP, null, ''],
    [
      'both approved',
      { funder: FUNDER, signatureType: 3 },
      { ...V2_PREP, colateralAprovado: true, posicoesAprovado: true },
      { liberada: true },
      `wallet=${FUNDER}&signer=${SIGNER}`,
    ],
    [
      'a deposit wallet missing both',
      { funder: FUNDER, signatureType: 3 },
      V2_PREP,
      { liberada: false, comoLiberar: 'botao', faltam: 2 },
      `wallet=${FUNDER}&signer=${SIGNER}`,
    ],
    [
      'a server not ready',
      { funder: FUNDER, signatureType: 3 },
      { ...V2_PREP, deployed: false, posicoesAprovado: true },
      { liberada: false, comoLiberar: 'servidor', faltam: 1 },
      '',
    ],
    [
      'a proxy wallet, asked without the signer',
      { funder: FUNDER, signatureType: 1 },
      V2_PREP,
      { liberada: false, comoLiberar: 'site', faltam: 2 },
      `wallet=${FUNDER}`,
    ],
  ])('status of %s', async (_name, creds, prep, want, query) => {
    const r = relay({ '/relayer/v2-prep': prep }, creds);
    expect(await v2ApprovalStatus(r.d)).toEqual(want);
    if (query) expect(r.requests[0].path).toBe(`/relayer/v2-prep?${query}`);
  });

  it('grants what is missing in one batch, and says why it cannot', async () => {
    const r = relay({ '/relayer/v2-prep': V2_PREP, '/relayer/submit': { transactionID: 'v' }, '/relayer/tx/': confirmed });
    const states: string[] = [];
    expect(await enableV2Markets((s) => states.push(s), r.d)).toBeNull();
    expect(r.signed[0].batch).toMatchObject({ nonce: 4, chainId: 137, carteira: FUNDER, negRisk: undefined });
    expect(r.signed[0].batch.chamadas).toHaveLength(2);
    expect(JSON.parse(String(r.requests[1].init?.body))).toMatchObject({ metadata: 'Liberar mercados V2' });
    expect(states).toEqual(['STATE_CONFIRMED']);

    const cases: [Partial<L2Creds> | null, object, string | null][] = [
      [{ funder: FUNDER, signatureType: 1 }, V2_PREP, 'carteira-nao-suportada'],
      [{ funder: FUNDER, signatureType: 3 }, { ...V2_PREP, colateralAprovado: true, posicoesAprovado: true }, null],
      [{ funder: FUNDER, signatureType: 3 }, { ...V2_PREP, configurado: false }, 'servidor ainda não habilitado'],
      [{ funder: FUNDER, signatureType: 3 }, { ...V2_PREP, nonce: undefined }, 'servidor ainda não habilitado'],
    ];
    for (const [creds, prep, want] of cases) {
      const c = relay({ '/relayer/v2-prep': prep }, creds);
      expect(await enableV2Markets(undefined, c.d)).toBe(want);
      expect(c.signed).toEqual([]);
    }
    const failing = relay({
      '/relayer/v2-prep': V2_PREP,
      '/relayer/submit': { transactionID: 'v' },
      '/relayer/tx/': { state: 'STATE_FAILED', errorMsg: 'gas' },
    });
    expect(await enableV2Markets(undefined, failing.d)).toBe('gas');
    const noKey = relay({});
    noKey.d.signerAddress = async () => null;
    expect(await enableV2Markets(undefined, noKey.d)).toBe('chave não armada');
  });
});

vi.setConfig({ testTimeout: 20_000 });
