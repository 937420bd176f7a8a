/**
 * The page tests' harness: one program run (`startApp`), and on top of it the
 * ladder tests' common set-up (`./ladder`).
 */
export { launchBrowser, CHROMIUM_ARGS, CHROMIUM_PATH } from './browser';
export { startStaticServer, WEB_DIST } from './server';
export { recordShownTexts, shown } from './shownTexts';
export { ShellDouble, Refusal, type Call, type CommandHandler, type Json, type WindowRecord } from './shellDouble';
export { startApp, type App, type StartAppOptions } from './app';
export {
  LADDER_KEY,
  centreOn,
  knowAccount,
  ladderAccount,
  ladderPair,
  ladderPath,
  layPair,
  oneLevelBook,
  openLadder,
  startLadderApp,
  storeLadderPrefs,
  twoLevelBook,
  until,
  untilLive,
  type LadderAccount,
  type LadderCreds,
  type LadderPair,
  type LadderPrefs,
} from './ladder';
