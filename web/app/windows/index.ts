/** Ladder windows: their addresses, the registry every window shares, and the window operations. */
export type { LadderTarget } from '../ladderTarget';
export { ladderUrl, isLadderLabel, newLadderLabel, MAIN_WINDOW_LABEL } from './address';
export {
  LADDER_SESSION_DEFAULTS,
  LADDER_SESSION_KEY,
  LADDER_SESSION_RANGES,
  ladderSessionStore,
  normalizeLadderSession,
  readLadderSession,
  saveLadderSession,
  type LadderSession,
} from './session';
export {
  LADDER_REGISTRY_FRESH_MS,
  LADDER_REGISTRY_KEY,
  LADDER_REGISTRY_LIMIT,
  findLadderWindow,
  pruneLadderRegistry,
  readLadderRegistry,
  registerLadderWindow,
  writeLadderRegistry,
  type LadderRegistry,
  type LadderRegistryEntry,
  type LivenessTest,
} from './registry';
export { currentWindowLabel, isMac, needsCustomChrome, rememberLadderToken, rememberLadderTokenSync } from './current';
export {
  COLLAPSED_HEIGHT,
  LADDER_MIN_HEIGHT,
  LADDER_MIN_WIDTH,
  RESIZE_SAVE_DELAY_MS,
  closeWindow,
  collapsedWidth,
  dragWindow,
  minimizeWindow,
  nextWindowPosition,
  persistWindowSize,
  pinWindow,
  setCollapsed,
  setWindowMinWidth,
  setWindowTitle,
  type DragStart,
  type Point,
} from './operations';
export {
  DEFAULT_LADDER_TITLE,
  ladderWindowOptions,
  openLadderBeside,
  openLadderTarget,
  openLadderWindow,
  switchLadderHere,
  type OpenLadderOptions,
} from './open';
