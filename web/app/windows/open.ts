import type { LadderTarget } from '../ladderTarget';
import { isDesktopShell } from '../shell';
import type { WindowOptions } from '../shellBridge';
import { ladderUrl, newLadderLabel } from './address';
import { isMac, rememberLadderTokenSync } from './current';
import { LADDER_MIN_HEIGHT, LADDER_MIN_WIDTH, nextWindowPosition, type Point } from './operations';
import { findLadderWindow, pruneLadderRegistry, registerLadderWindow } from './registry';
import { readLadderSession } from './session';

export interface OpenLadderOptions {
  title?: string;
  x?: number;
  y?: number;
}

export const DEFAULT_LADDER_TITLE = 'Velatrix — Ladder';
const OPEN_FAILED = 'Falha ao abrir janela da ladder';

const isNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

// Labels this page has asked the shell for and not yet heard back about; a
// failure is written once, whether the shell refuses the call, sends its
// failure event, or both. A label leaves once its window is open or failed.
const pendingCreates = new Set<string>();
let failureListener: Promise<void> | undefined;

function reportOpenFailure(label: string, error: unknown) {
  if (!pendingCreates.delete(label)) return;
  console.error(OPEN_FAILED, error);
}

function listenForCreateFailures(): Promise<void> {
  failureListener ??= import('../shellBridge')
    .then((m) => {
      m.listen(m.SHELL_EVENTS.windowCreateFailed, (payload) => {
        if (payload === null || typeof payload !== 'object') return;
        const { label, error } = payload as Record<string, unknown>;
        if (typeof label === 'string') reportOpenFailure(label, error);
      });
    })
    .catch(() => {});
  return failureListener;
}

/** Builds the options of a new ladder window; sizes in logical pixels. */
export function ladderWindowOptions(label: string, url: string, options: OpenLadderOptions, mac: boolean): WindowOptions {
  const { width, height } = readLadderSession();
  const o: WindowOptions = {
    label,
    url,
    title: options.title || DEFAULT_LADDER_TITLE,
    width,
    height,
    minWidth: LADDER_MIN_WIDTH,
    minHeight: LADDER_MIN_HEIGHT,
    resizable: true,
    decorations: mac,
  };
  if (mac) {
    o.titleBarStyle = 'overlay';
    o.hiddenTitle = true;
  }
  if (isNumber(options.x) && isNumber(options.y)) {
    o.x = Math.round(options.x);
    o.y = Math.round(options.y);
  }
  return o;
}

/** Opens the ladder of a token, or brings forward the window that already shows it. */
export async function openLadderWindow(url: string, token: string, options: OpenLadderOptions = {}): Promise<void> {
  if (!isDesktopShell()) {
    openInBrowser(url, token, options);
    return;
  }
  let m: typeof import('../shellBridge');
  let labels: string[];
  try {
    m = await import('../shellBridge');
    labels = await m.shellWindow.list();
  } catch {
    return;
  }
  const isOpen = (label: string) => labels.includes(label);
  pruneLadderRegistry(isOpen);
  const found = findLadderWindow(token, isOpen);
  if (found !== undefined) {
    if (isOpen(found)) await m.shellWindow.setFocus(found).catch(() => {});
    return;
  }
  const label = newLadderLabel();
  // Registered before the window exists: a second request meanwhile finds it.
  registerLadderWindow(label, token);
  await listenForCreateFailures();
  pendingCreates.add(label);
  try {
    await m.shellWindow.create(ladderWindowOptions(label, url, options, isMac()));
    pendingCreates.delete(label);
  } catch (e) {
    reportOpenFailure(label, e);
  }
}

function openInBrowser(url: string, token: string, options: OpenLadderOptions) {
  // A browser cannot tell whether a named window is still open: every entry counts as live.
  const name = findLadderWindow(token, () => true) ?? newLadderLabel();
  registerLadderWindow(name, token);
  const { width, height } = readLadderSession();
  let features = `width=${width},height=${height},menubar=no,toolbar=no,location=no,status=no,resizable=yes`;
  if (isNumber(options.x) && isNumber(options.y)) features += `,left=${Math.round(options.x)},top=${Math.round(options.y)}`;
  window.open(url, name, features);
}

/** Opens the target's ladder in its own window. */
export function openLadderTarget(target: LadderTarget, position?: Point): Promise<void> {
  if (!target.tokenId) return Promise.resolve();
  return openLadderWindow(ladderUrl(target), target.tokenId, { title: target.title, x: position?.x, y: position?.y });
}

/** Opens the target's ladder in a window of its own beside this one (where the shell cannot tell, where it places it). */
export async function openLadderBeside(target: LadderTarget): Promise<void> {
  if (!target.tokenId) return;
  await openLadderTarget(target, await nextWindowPosition());
}

/** Shows the target's ladder in this window, which keeps its label. */
export function switchLadderHere(target: LadderTarget): void {
  if (!target.tokenId) return;
  rememberLadderTokenSync(target.tokenId);
  window.location.assign(ladderUrl(target));
}
