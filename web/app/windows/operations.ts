/**
 * The small window operations of a ladder view. A failed shell call leaves
 * the window as it was: the failure goes nowhere (or to the console where
 * the trader would otherwise see a window in a wrong state).
 */
import { isDesktopShell } from '../shell';
import { readLadderSession, saveLadderSession } from './session';

type ShellWindow = (typeof import('../shellBridge'))['shellWindow'];

const shell = () => import('../shellBridge');

/** Runs a shell operation inside the shell; failures are swallowed. */
async function inShell(run: (w: ShellWindow) => Promise<unknown>): Promise<void> {
  if (!isDesktopShell()) return;
  try {
    await run((await shell()).shellWindow);
  } catch {
    // The operation simply has no effect.
  }
}

/** Inner size in logical pixels, rounded. */
async function logicalInnerSize(w: ShellWindow): Promise<{ width: number; height: number }> {
  const [size, scale] = await Promise.all([w.innerSize(), w.scaleFactor()]);
  return { width: Math.round(size.width / scale), height: Math.round(size.height / scale) };
}

export interface Point {
  x: number;
  y: number;
}

/** Where a window opened beside this one goes: 8 logical pixels right of its outer edge, at its top. */
export async function nextWindowPosition(): Promise<Point | undefined> {
  try {
    if (!isDesktopShell()) return { x: window.screenX + window.outerWidth + 8, y: window.screenY };
    const w = (await shell()).shellWindow;
    const [pos, size, scale] = await Promise.all([w.outerPosition(), w.outerSize(), w.scaleFactor()]);
    return { x: (pos.x + size.width) / scale + 8, y: pos.y / scale };
  } catch {
    return undefined;
  }
}

export async function setWindowTitle(title: string): Promise<void> {
  document.title = title;
  await inShell((w) => w.setTitle(title));
}

export const LADDER_MIN_WIDTH = 150;
export const LADDER_MIN_HEIGHT = 40;

export async function setWindowMinWidth(width: number): Promise<void> {
  const w = Math.max(LADDER_MIN_WIDTH, Math.round(width));
  if (!Number.isFinite(w)) return;
  await inShell((s) => s.setMinSize(w, LADDER_MIN_HEIGHT));
}

export async function pinWindow(on: boolean): Promise<void> {
  await inShell((w) => w.setAlwaysOnTop(on));
}

export async function minimizeWindow(): Promise<void> {
  await inShell((w) => w.minimize());
}

export async function closeWindow(): Promise<void> {
  if (!isDesktopShell()) {
    window.close();
    return;
  }
  await inShell((w) => w.close());
}

export const COLLAPSED_HEIGHT = 42;

// What a restore goes back to; per page, like the window it belongs to.
const collapseMemory = { width: 440, height: 820 };

/** Width of a collapsed window: room for its title, within 340 … 760. */
export function collapsedWidth(title?: string): number {
  if (title === undefined) return 440;
  return Math.min(760, Math.max(340, Math.round(title.length * 6.5 + 90)));
}

/** Shrinks the window to its title bar, or gives it back the size it had. */
export async function setCollapsed(collapse: boolean, title?: string): Promise<void> {
  if (!isDesktopShell()) return;
  try {
    const w = (await shell()).shellWindow;
    if (collapse) {
      const now = await logicalInnerSize(w);
      if (now.height > 100) {
        collapseMemory.width = now.width;
        collapseMemory.height = now.height;
      }
      await w.setSize(collapsedWidth(title), COLLAPSED_HEIGHT);
    } else {
      await w.setSize(collapseMemory.width, Math.max(collapseMemory.height, 300));
    }
  } catch (e) {
    console.error('Falha ao redimensionar janela colapsada', e);
  }
}

export const RESIZE_SAVE_DELAY_MS = 400;
// Below this the window is collapsed: that size is not the one to open the next ladder with.
const MIN_SAVED_HEIGHT = 120;

/** Saves the size the trader gives this window as the size of the next ladder window; returns the stop. */
export function persistWindowSize(): () => void {
  if (!isDesktopShell()) return () => {};
  let timer: ReturnType<typeof setTimeout> | undefined;
  let unlisten: (() => void) | undefined;
  let stopped = false;
  const onResize = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      void inShell(async (w) => {
        const size = await logicalInnerSize(w);
        if (stopped || size.height < MIN_SAVED_HEIGHT) return;
        saveLadderSession({ ...readLadderSession(), width: size.width, height: size.height });
      });
    }, RESIZE_SAVE_DELAY_MS);
  };
  const subscribed = shell()
    .then((m) => {
      if (!stopped) unlisten = m.listen(m.SHELL_EVENTS.windowResized, onResize);
    })
    .catch(() => {});
  return () => {
    stopped = true;
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    if (unlisten) unlisten();
    else void subscribed.then(() => unlisten?.());
  };
}

export interface DragStart {
  buttons: number;
  target: EventTarget | null;
}

const CONTROLS = 'button, select, input, a';

/** A primary press outside a control moves the window. */
export function dragWindow(event: DragStart): void {
  if (event.buttons !== 1) return;
  const target = event.target;
  if (target instanceof Element && target.closest(CONTROLS)) return;
  void inShell((w) => w.startDragging());
}
