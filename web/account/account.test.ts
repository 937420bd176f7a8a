import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeVault, type FakeVault } from './testing/fakeVault';
import { funderCandidates } from './funders';
import { accountOf, discoverFunder, setupAccount, type FunderProbes } from './account';

// Fresh module graphs (and the EVM library) load slowly on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

vi.mock('@app/diag', async (original) => ({ ...(await original<typeof import('@app/diag')>()), logDiag: vi.fn() }));

const DEV_KEY = '0xac0974bec39a17e36ba4a6b4d238ff944bacb478cbed5efcae784d7bf4f2ff80';
const EOA = '0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266';
const [, PROXY, SAFE, , BEACON] = funderCandidates(EOA).map((c) => c.address);
const FOREIGN = funderCandidates('0x70997970C51812dc3A010C7d01b50e0d17dc79C8')[1].address;

function probes(profile: string | null, active: string[] = [], failing: string[] = []): FunderProbes {
  return {
    perfil: async () => profile,
    temAtividade: async (a) => {
      if (failing.includes(a)) throw new Error('data-api 503');
      return active.includes(a);
    },
  };
}

describe('discoverFunder', () => {
  it.each([
    [
      'a profile wallet that is the proxy',
      probes(PROXY, [EOA, SAFE]),
      { funder: PROXY, signature_type: 1, detected: true, source: 'perfil' },
    ],
    [
      'exactly one active deposit wallet',
      probes(null, [BEACON]),
      { funder: BEACON, signature_type: 3, detected: true, source: 'sondagem' },
    ],
    [
      'a foreign profile wallet, then one active safe',
      probes(FOREIGN, [SAFE]),
      { funder: SAFE, signature_type: 2, source: 'sondagem' },
    ],
    ['two active wallets', probes(null, [EOA, PROXY]), { funder: EOA, signature_type: 0, detected: false, source: 'fallback' }],
    [
      'every probe failing',
      probes(
        null,
        [],
        funderCandidates(EOA).map((c) => c.address),
      ),
      { funder: EOA, source: 'fallback' },
    ],
  ])('%s', async (_case, p, expected) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(await discoverFunder(EOA, undefined, p)).toMatchObject(expected);
  });

  it('records each failed probe on its candidate', async () => {
    const d = await discoverFunder(EOA, undefined, probes(null, [], [SAFE]));
    expect(d.candidates?.find((c) => c.address === SAFE)).toMatchObject({ ativa: false, erro: 'data-api 503' });
  });

  it.each([
    ['lower-case proxy', PROXY.toLowerCase(), { funder: PROXY, signature_type: 1 }],
    ['the signer itself', EOA, { funder: EOA, signature_type: 0 }],
  ])('takes an informed %s without detection', async (_case, informed, expected) => {
    expect(await discoverFunder(EOA, informed, probes(null))).toMatchObject({
      ...expected,
      detected: false,
      source: 'informado',
    });
  });
});

describe('discoverFunder against silent catalogue and data hosts', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it('ends in the fallback after 10 s, each candidate noting the silence', async () => {
    vi.useFakeTimers();
    vi.stubGlobal(
      'fetch',
      vi.fn(
        (_url: string, init?: RequestInit) =>
          new Promise<Response>((_resolve, reject) => {
            init?.signal?.addEventListener('abort', () => reject(init.signal!.reason as Error));
          }),
      ),
    );
    const seen = { found: null as Awaited<ReturnType<typeof discoverFunder>> | null };
    const done = discoverFunder(EOA).then((d) => (seen.found = d));
    await vi.advanceTimersByTimeAsync(10_000); // the profile
    await vi.advanceTimersByTimeAsync(9_999); // the probes, in parallel
    expect(seen.found).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(seen.found).toMatchObject({ funder: EOA, detected: false, source: 'fallback' });
    expect(seen.found?.candidates?.map((c) => c.erro)).toEqual(Array(5).fill('sem resposta em 10s'));
  });
});

describe('setupAccount and accountOf', () => {
  let vault: FakeVault;
  const creds = JSON.stringify({ key: 'k', secret: 's', passphrase: 'p' });
  beforeEach(() => {
    vault = installFakeVault({ signingKey: DEV_KEY });
  });
  afterEach(() => vi.restoreAllMocks());

  it('needs an armed key', async () => {
    vault.signingKey = null;
    await expect(setupAccount()).rejects.toThrow('Arme a magic key antes de configurar a conta');
  });

  it('stores a detected account in the credentials', async () => {
    vault.l2Creds = creds;
    const r = await setupAccount(undefined, probes(PROXY));
    expect(r).toMatchObject({ funder: PROXY, signatureType: 1, detected: true, persisted: true });
    expect(await accountOf()).toEqual({ funder: PROXY, signatureType: 1 });
    const { logDiag } = await import('@app/diag');
    expect(logDiag).toHaveBeenCalledWith('conta.descoberta', { source: 'perfil', detected: true, sigtype: 1 });
  });

  it('reports nothing persisted when no credentials are armed', async () => {
    const r = await setupAccount(EOA, probes(null));
    expect(r).toMatchObject({ funder: EOA, signatureType: 0, detected: false, persisted: false });
    await expect(accountOf()).rejects.toThrow('Conta não configurada');
  });

  it('does not store a fallback without an informed address', async () => {
    vault.l2Creds = creds;
    const r = await setupAccount(undefined, probes(null, [EOA, PROXY]));
    expect(r.persisted).toBe(false);
    expect(JSON.parse(vault.l2Creds)).not.toHaveProperty('funder');
  });

  it.each([FOREIGN, 'not an address'])('refuses an informed %s as no wallet of the key', async (informed) => {
    vault.l2Creds = creds;
    await expect(setupAccount(`  ${informed} `, probes(null))).rejects.toThrow(
      `O endereço ${informed} não é uma carteira desta chave.`,
    );
    expect(vault.l2Creds).toBe(creds);
  });
});
