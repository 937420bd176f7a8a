/**
 * The trader's acceptance of the terms of use: one stored record, counted
 * only for the current version of the text.
 */
import { HELP_URL, SITE_URL } from './endpoints';
import { createPrefStore } from './prefs';
import { TERMS_TEXTS, type TermsLang, type TermsTexts } from './termsTexts';

export { boldSpans, TERMS_TEXTS, type TermsLang, type TermsSection, type TermsTexts, type TextSpan } from './termsTexts';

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

export function acceptTerms(now: number = Date.now()): void {
  termsStore.save({ version: TERMS_VERSION, acceptedAt: now });
}

/** Forgetting the wallet takes the acceptance with it. */
export function clearTerms(): void {
  termsStore.save(TERMS_DEFAULTS);
}

/** The stored acceptance, following changes made in any window. */
export function useTermsAcceptance(): TermsAcceptance {
  return termsStore.use().value;
}

export interface TermsLangPref {
  lang: TermsLang;
}

export interface TermsLanguage {
  id: TermsLang;
  label: string;
  title: string;
}

export const TERMS_LANGUAGES: readonly TermsLanguage[] = [
  { id: 'pt', label: 'PT', title: 'Português (Brasil)' },
  { id: 'en', label: 'EN', title: 'English' },
  { id: 'es', label: 'ES', title: 'Español' },
];

/** "en" and "es" are kept; anything else reads in Portuguese. */
export function normaliseTermsLang(stored: unknown): TermsLangPref {
  const lang = stored !== null && typeof stored === 'object' ? (stored as { lang?: unknown }).lang : undefined;
  return { lang: lang === 'en' || lang === 'es' ? lang : 'pt' };
}

/** The reading language of the terms, apart from the interface's language. */
export const termsLangStore = createPrefStore<TermsLangPref>('velatrix_terms_lang', { lang: 'pt' }, normaliseTermsLang);

export function setTermsLang(lang: TermsLang): void {
  termsLangStore.save({ lang });
}

export function useTermsLang(): TermsLang {
  return termsLangStore.use().value.lang;
}

/** For a component: the terms in the reading language, drawn again when it changes in any window. */
export function currentTermsTexts(): TermsTexts {
  // A hook by its use (components only); its name is the one the terms' callers know.
  // eslint-disable-next-line react-hooks/rules-of-hooks
  return TERMS_TEXTS[useTermsLang()];
}

/** The official links under the last section, in the order of `linkLabels`. */
export const TERMS_LINKS: readonly [string, string, string] = [
  `${SITE_URL}/tos`,
  `${SITE_URL}/privacy-policy`,
  `${HELP_URL}/en/articles/13364163-geographic-restrictions`,
];
