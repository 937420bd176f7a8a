/**
 * The vault bridge: one call of a native vault command per question. Nothing
 * here keeps a secret between calls, so a key cleared in one window is gone
 * for the next call in every other window.
 */
import * as v from 'valibot';
import { vaultInvoke } from '@app/shell';
import { logDiag } from '@app/diag';
import { normalizeSigningKey } from './signingKey';

/** The trading-API credential record, serialised in this key order. */
export interface L2Creds {
  key: string;
  secret: string;
  passphrase: string;
  funder?: string;
  signatureType?: number;
}

/**
 * The stored record: the three credential texts, the account fields when set,
 * and any other field kept as it stands (a patch writes it back unchanged).
 */
const L2CredsRecord = v.looseObject({
  key: v.string(),
  secret: v.string(),
  passphrase: v.string(),
  funder: v.optional(v.string()),
  signatureType: v.optional(v.number()),
});

/**
 * Arms the key; resolves with the credential store's text when remembering it
 * failed, or forgetting the remembered one did.
 */
export async function armSigningKey(key: string, remember = false): Promise<string | null> {
  const normalized = normalizeSigningKey(key);
  const reply = await vaultInvoke<string | null | undefined>('arm_signing_key', { key: normalized, remember });
  return typeof reply === 'string' && reply !== '' ? reply : null;
}

export async function hasSigningKey(): Promise<boolean> {
  return (await vaultInvoke<boolean>('has_signing_key')) === true;
}

export async function hasPersistedSigningKey(): Promise<boolean> {
  return (await vaultInvoke<boolean>('has_persisted_signing_key')) === true;
}

/** Clears the key (and both remembered entries); a refusal text is thrown. */
export async function clearSigningKey(): Promise<void> {
  await vaultInvoke('clear_signing_key');
}

export async function getSigningKey(): Promise<string | null> {
  const reply = await vaultInvoke<string | null>('get_signing_key');
  return typeof reply === 'string' && reply !== '' ? reply : null;
}

export async function hasL2Creds(): Promise<boolean> {
  return (await vaultInvoke<boolean>('has_l2_creds')) === true;
}

/**
 * The armed credentials, or null when none are armed or the stored text is
 * not a credential record (not JSON, or fields of the wrong kind).
 */
export async function getL2Creds(): Promise<L2Creds | null> {
  return (await readL2Creds()).creds;
}

/**
 * The armed credentials as `getL2Creds` gives them, and whether any are
 * armed at all, as `hasL2Creds` answers it: one read for both questions.
 */
export async function readL2Creds(): Promise<{ armed: boolean; creds: L2Creds | null }> {
  const reply = await vaultInvoke<string | null>('get_l2_creds');
  if (typeof reply !== 'string' || reply === '') return { armed: false, creds: null };
  let parsed: unknown;
  try {
    parsed = JSON.parse(reply);
  } catch {
    return { armed: true, creds: null };
  }
  const record = v.safeParse(L2CredsRecord, parsed);
  return { armed: true, creds: record.success ? record.output : null };
}

/** Arms the credentials; a credential-store failure is logged, never thrown. */
export async function armL2Creds(creds: L2Creds, remember: boolean): Promise<void> {
  const reply = await vaultInvoke<string | null | undefined>('arm_l2_creds', {
    creds: serializeL2Creds(creds),
    remember,
  });
  if (typeof reply === 'string' && reply !== '') {
    logDiag('cofre.recusou', { o: 'l2', motivo: reply.slice(0, 200) });
  }
}

/**
 * Lays `fields` over the armed record and arms it again, remembered exactly
 * when the key is. With no record armed nothing happens.
 */
export async function patchL2Creds(fields: Partial<L2Creds>): Promise<void> {
  const current = await getL2Creds();
  if (!current) return;
  const remember = await hasPersistedSigningKey();
  await armL2Creds({ ...current, ...fields }, remember);
}

function serializeL2Creds(creds: L2Creds): string {
  const { key, secret, passphrase, funder, signatureType, ...rest } = creds;
  return JSON.stringify({ key, secret, passphrase, funder, signatureType, ...rest });
}
