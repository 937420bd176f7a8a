/**
 * The only signer of wallet batches. It signs the `Batch` typed data it builds
 * itself from the batch, and only after the batch passed the check against
 * the allowed contracts, so what is checked is exactly what is signed.
 */
import { getL2Creds, getSigningKey } from './vault';
import { signingTexts } from './texts';
import { accountOfKey, loadSigningModules } from './signingModules';
import { errorText } from '@app/guards';
import { scrubText } from './scrub';
import type { TypedSignature } from './localSigner';
import { batchTypedData, buildAllowList, type BatchAllowList, type WalletBatch } from './walletBatch';

/** Signs `batch` for the request to `to`; throws, before any signing, when anything is off the list. */
export async function signWalletBatch(
  batch: WalletBatch,
  to: string,
  allow: BatchAllowList = buildAllowList(),
): Promise<TypedSignature> {
  const key = await getSigningKey();
  if (!key) throw new Error(signingTexts().naoArmada);
  const kit = await loadSigningModules();
  const account = accountOfKey(kit, key);
  const funder = (await getL2Creds())?.funder ?? null;
  const refused = kit.batchCheck.batchRefusal({ batch, to, funder, signer: account.address }, allow);
  if (refused) throw new Error(signingTexts().loteForaDaLista(refused));
  try {
    return { assinatura: await account.signTypedData(batchTypedData(batch)), signer: account.address };
  } catch (e) {
    throw new Error(scrubText(errorText(e), [key]));
  }
}
