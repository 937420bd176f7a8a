/**
 * The interface's texts: two tables of one shape, picked by the stored
 * language. Views read them with `useTexts`; code outside views (errors,
 * notifications) with `currentTexts`, which keeps the language it was
 * called in.
 */
export { TEXTS_PT } from './pt';
export { TEXTS_EN } from './en';
export { currentLocale, currentTexts, useTexts } from './current';
export { LANGUAGES, normaliseLang, setLang, useLang } from './lang';
export type { Language, LangPref } from './lang';
export type { LangId, Texts } from './shape';
export { LanguageChips, LanguageSection, LanguageSwitch } from './LanguagePickers';
