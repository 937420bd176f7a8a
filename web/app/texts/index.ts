/**
 * The interface's texts: two tables of one shape, picked by the stored
 * language. Views read them with `useTexts`; code outside views (errors,
 * notifications) with `currentTexts`, which keeps the language it was
 * called in.
 */
import { TEXTS_EN } from './en';
import { TEXTS_PT } from './pt';
import { langStore, useLang } from './lang';
import type { LangId, Texts } from './shape';

export { TEXTS_PT, TEXTS_EN };
export { LANGUAGES, normaliseLang, setLang, useLang } from './lang';
export type { Language, LangPref } from './lang';
export type { LangId, Texts } from './shape';

const TABLES: Readonly<Record<LangId, Texts>> = { pt: TEXTS_PT, en: TEXTS_EN };

export function textsFor(lang: LangId): Texts {
  return TABLES[lang];
}

export function useTexts(): Texts {
  return TABLES[useLang().lang];
}

export function currentTexts(): Texts {
  return TABLES[langStore.read().lang];
}

export function currentLocale(lang: LangId = langStore.read().lang): 'pt-BR' | 'en-US' {
  return lang === 'en' ? 'en-US' : 'pt-BR';
}
