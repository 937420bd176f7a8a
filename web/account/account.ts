/**
 * The trading account of the armed key: which wallet (the funder) holds the
 * trader's positions and how the key signs for it. Found from an address the
 * trader gives, the exchange's public profile, or activity on one of the
 * key's wallets; stored in the credential record.
 */
import * as v from 'valibot';
import { LOOKUP_TIMEOUT_MS } from '@app/fetchWithTimeout';
import { requestJson, type RequestFailure } from '@app/requestJson';
import { SIGNATURE_TYPES, type FunderCandidate, type SignatureType } from './accountTypes';
import { logDiag } from '@app/diag';
import { fetchPaged } from '@app/dataApi';
import { DATA_API_URL, GAMMA_API_URL } from '@app/endpoints';
import { errorText } from '@app/guards';
import { accountOfKey, loadSigningModules } from './signingModules';
import { signingTexts } from './texts';
import { getL2Creds, getSigningKey, hasL2Creds, patchL2Creds, type L2Creds } from './vault';

export interface FunderProbes {
  /** The wallet the exchange's public profile names for the signer, if any. */
  perfil(signer: string): Promise<string | null>;
  /** Whether the address has any activity on the exchange; throws when the question fails. */
  temAtividade(address: string): Promise<boolean>;
}

export type DiscoverySource = 'informado' | 'perfil' | 'sondagem' | 'fallback';

export interface Discovery {
  funder: string;
  signature_type: SignatureType;
  detected: boolean;
  source: DiscoverySource;
  candidates?: FunderCandidate[];
}

export interface AccountSetup {
  funder: string;
  signatureType: SignatureType;
  detected: boolean;
  candidates?: FunderCandidate[];
  persisted: boolean;
}

/** The public profile's wallet: a "0x" text, else none. */
const ProfileWallet = v.object({ proxyWallet: v.pipe(v.string(), v.startsWith('0x')) });

async function publicProfileWallet(signer: string): Promise<string | null> {
  try {
    const url = `${GAMMA_API_URL}/public-profile?address=${encodeURIComponent(signer)}`;
    const { data } = await requestJson(
      url,
      {},
      { parse: v.parser(ProfileWallet), fail: (f) => new Error(f.message), timeoutMs: LOOKUP_TIMEOUT_MS },
    );
    return data.proxyWallet;
  } catch {
    return null;
  }
}

async function dataApiGet(pathAndQuery: string): Promise<unknown> {
  const failure = (f: RequestFailure) => new Error(f.kind === 'status' ? `data-api ${f.status}` : f.message);
  const { data } = await requestJson(
    `${DATA_API_URL}${pathAndQuery}`,
    {},
    { parse: (page) => page, fail: failure, timeoutMs: LOOKUP_TIMEOUT_MS },
  );
  return data;
}

async function hasActivity(address: string): Promise<boolean> {
  const { linhas } = await fetchPaged(dataApiGet, '/v2/activity', { user: address, start: 1, limit: 1 }, 1);
  return linhas.length > 0;
}

export const defaultFunderProbes: FunderProbes = { perfil: publicProfileWallet, temAtividade: hasActivity };

export async function discoverFunder(
  signer: string,
  informed?: string,
  probes: FunderProbes = defaultFunderProbes,
): Promise<Discovery> {
  const { funders } = await loadSigningModules();
  if (informed) {
    const c = funders.classifyFunder(signer, informed);
    return { funder: c.funder, signature_type: c.signatureType, detected: false, source: 'informado' };
  }

  const wallet = await probes.perfil(signer);
  if (wallet) {
    try {
      const c = funders.classifyFunder(signer, wallet);
      return { funder: c.funder, signature_type: c.signatureType, detected: true, source: 'perfil' };
    } catch (e) {
      console.warn('public-profile deu carteira fora das derivações', { signer, wallet, error: errorText(e) });
    }
  }

  const candidates = await Promise.all(
    funders.funderCandidates(signer).map(async (c): Promise<FunderCandidate> => {
      try {
        return { ...c, ativa: await probes.temAtividade(c.address) };
      } catch (e) {
        return { ...c, ativa: false, erro: errorText(e).slice(0, 160) };
      }
    }),
  );
  const active = candidates.filter((c) => c.ativa);
  if (active.length === 1) {
    const c = funders.classifyFunder(signer, active[0].address);
    return { funder: c.funder, signature_type: c.signatureType, detected: true, source: 'sondagem', candidates };
  }
  return { funder: candidates[0].address, signature_type: SIGNATURE_TYPES.EOA, detected: false, source: 'fallback', candidates };
}

/**
 * Finds the account of the armed key and stores it in the credential record.
 * `persisted` is true only when a record was armed to store it in.
 */
export async function setupAccount(informed?: string, probes: FunderProbes = defaultFunderProbes): Promise<AccountSetup> {
  const key = await getSigningKey();
  if (!key) throw new Error(signingTexts().armeAntesDaConta);
  const signer = accountOfKey(await loadSigningModules(), key).address;
  const given = (informed ?? '').trim();

  let found: Discovery;
  try {
    found = await discoverFunder(signer, given || undefined, probes);
  } catch (e) {
    if (given) throw new Error(signingTexts().carteiraNaoEDaChave(given));
    throw e;
  }
  logDiag('conta.descoberta', { source: found.source, detected: found.detected, sigtype: found.signature_type });

  let persisted = false;
  if (found.detected || given) {
    if (await hasL2Creds()) {
      await patchL2Creds({ funder: found.funder, signatureType: found.signature_type });
      persisted = true;
    }
  }
  return {
    funder: found.funder,
    signatureType: found.signature_type,
    detected: found.detected,
    candidates: found.candidates,
    persisted,
  };
}

export interface TradingAccount {
  funder: string;
  signatureType: SignatureType;
}

export async function accountOf(): Promise<TradingAccount> {
  return accountOfCreds(await getL2Creds());
}

/** The account an already read credential record names; the same failure as `accountOf`. */
export function accountOfCreds(creds: L2Creds | null): TradingAccount {
  const funder = creds?.funder;
  const signatureType = creds?.signatureType;
  if (typeof funder !== 'string' || funder === '' || typeof signatureType !== 'number') {
    throw new Error(signingTexts().contaNaoConfigurada);
  }
  return { funder, signatureType: signatureType as SignatureType };
}

export async function funderOf(): Promise<string> {
  return (await accountOf()).funder;
}
