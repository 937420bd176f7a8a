import type { LocalAccount } from 'viem/accounts';
import { getSigningKey } from './vault';
import { signingTexts } from './texts';
import { errorText } from '@app/guards';
import { scrubText } from './scrub';

export type SigningKit = typeof import('./signingKit');

let loading: Promise<SigningKit> | null = null;

/** Loads the EVM library's modules once; a failed load is tried again on the next call. */
export function loadSigningModules(): Promise<SigningKit> {
  loading ??= import('./signingKit').catch((e: unknown) => {
    loading = null;
    throw e;
  });
  return loading;
}

/** The account of a key text; a library error never carries the key. */
export function accountOfKey(kit: SigningKit, key: string): LocalAccount {
  try {
    return kit.keyAccount(key as `0x${string}`);
  } catch (e) {
    throw new Error(scrubText(errorText(e), [key]));
  }
}

export interface SigningClients {
  /** Our own order and account builders on the EVM library. */
  clob: SigningKit;
  /** The local account of the armed key: signing is local, nothing goes to a node. */
  walletClient: LocalAccount;
}

/** Made anew on every call, so a key armed or cleared in any window counts at once. */
export async function signingClients(): Promise<SigningClients> {
  return signingClientsOf(await getSigningKey());
}

/** The clients on a key already read from the vault for this call. */
export async function signingClientsOf(key: string | null): Promise<SigningClients> {
  if (!key) throw new Error(signingTexts().naoArmada);
  const clob = await loadSigningModules();
  return { clob, walletClient: accountOfKey(clob, key) };
}
