/** The trader's language: one stored preference that every window follows. */
import { createPrefStore } from '@app/prefs';
import type { LangId } from './shape';

export interface LangPref {
  lang: LangId;
}

export interface Language {
  id: LangId;
  label: string;
  title: string;
}

export const LANGUAGES: readonly Language[] = [
  { id: 'pt', label: 'PT', title: 'Português (Brasil)' },
  { id: 'en', label: 'EN', title: 'English' },
];

/** English only when exactly "en" was stored; anything else is Portuguese. */
export function normaliseLang(stored: unknown): LangPref {
  const lang = stored !== null && typeof stored === 'object' ? (stored as { lang?: unknown }).lang : undefined;
  return { lang: lang === 'en' ? 'en' : 'pt' };
}

export const langStore = createPrefStore<LangPref>('velatrix_lang', { lang: 'pt' }, normaliseLang);

export function setLang(id: LangId): void {
  langStore.save({ lang: id });
}

export function useLang(): { lang: LangId; setLang: (id: LangId) => void } {
  const { value } = langStore.use();
  return { lang: value.lang, setLang };
}
