import { signingTexts } from './texts';

const KEY_FORM = /^0x[0-9a-fA-F]{64}$/;

/**
 * The pasted key as the vault receives it: trimmed, with a lower-case "0x"
 * put in front when missing. Throws the signing texts for empty or malformed
 * input; the error never carries the input itself.
 */
export function normalizeSigningKey(text: string): string {
  const trimmed = String(text ?? '').trim();
  if (trimmed === '') throw new Error(signingTexts().chaveVazia);
  const prefixed = trimmed.startsWith('0x') ? trimmed : `0x${trimmed}`;
  if (!KEY_FORM.test(prefixed)) throw new Error(signingTexts().chaveInvalida);
  return prefixed;
}
