/** The table of the stored language, for views and for code outside views. */
import { TEXTS_EN } from './en';
import { TEXTS_PT } from './pt';
import { langStore, useLang } from './lang';
import type { LangId, Texts } from './shape';

const TABLES: Readonly<Record<LangId, Texts>> = { pt: TEXTS_PT, en: TEXTS_EN };

/** A view that calls it is drawn again whenever the language changes, in any window. */
export function useTexts(): Texts {
  return TABLES[useLang().lang];
}

/** The table at the moment of the call; a text built from it keeps that language. */
export function currentTexts(): Texts {
  return TABLES[langStore.read().lang];
}

export function currentLocale(lang: LangId = langStore.read().lang): 'pt-BR' | 'en-US' {
  return lang === 'en' ? 'en-US' : 'pt-BR';
}
