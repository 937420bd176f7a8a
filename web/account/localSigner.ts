/** Signing with the armed key directly: its address, and EIP-712 typed data. */
import type { TypedDataDefinition } from 'viem';
import { getSigningKey } from './vault';
import { signingTexts } from './texts';
import { accountOfKey, loadSigningModules } from './signingModules';
import { errorText } from '@app/guards';
import { scrubText } from './scrub';

/** The EIP-55 address of the armed key, or null when none is armed. */
export async function signerAddress(): Promise<string | null> {
  const key = await getSigningKey();
  if (!key) return null;
  return accountOfKey(await loadSigningModules(), key).address;
}

export interface TypedSignature {
  assinatura: `0x${string}`;
  signer: string;
}

export async function signTyped(typedData: TypedDataDefinition): Promise<TypedSignature> {
  const key = await getSigningKey();
  if (!key) throw new Error(signingTexts().naoArmada);
  const account = accountOfKey(await loadSigningModules(), key);
  try {
    return { assinatura: await account.signTypedData(typedData), signer: account.address };
  } catch (e) {
    throw new Error(scrubText(errorText(e), [key]));
  }
}
