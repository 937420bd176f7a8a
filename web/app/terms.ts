/**
 * The trader's acceptance of the terms of use: one stored record, counted
 * only for the current version of the text.
 */
import { createPrefStore } from './prefs';

export const TERMS_VERSION = '2026-07-29';

export interface TermsAcceptance {
  version: string;
  /** Milliseconds since the epoch; 0 when not accepted. */
  acceptedAt: number;
}

export const TERMS_DEFAULTS: TermsAcceptance = { version: '', acceptedAt: 0 };

export function normaliseTermsAcceptance(stored: unknown): TermsAcceptance {
  const o = stored !== null && typeof stored === 'object' ? (stored as Record<string, unknown>) : {};
  const version = typeof o.version === 'string' ? Array.from(o.version).slice(0, 32).join('') : '';
  const at = o.acceptedAt;
  return { version, acceptedAt: typeof at === 'number' && Number.isFinite(at) && at > 0 ? at : 0 };
}

export const termsStore = createPrefStore('velatrix_terms', TERMS_DEFAULTS, normaliseTermsAcceptance);

export function termsAccepted(record: TermsAcceptance = termsStore.read()): boolean {
  return record.version === TERMS_VERSION && record.acceptedAt > 0;
}
