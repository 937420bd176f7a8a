import { isDesktopShell } from '../shell';
import { isLadderLabel } from './address';
import { registerLadderWindow } from './registry';

let cachedLabel: string | undefined;
let resolved = false;

/** This window's label: the shell's, or the browser window's name; none for an unnamed browser window. */
export async function currentWindowLabel(): Promise<string | undefined> {
  if (resolved) return cachedLabel;
  let label: string | undefined;
  try {
    if (isDesktopShell()) label = (await import('../shellBridge')).currentLabel();
    else label = window.name || undefined;
  } catch {
    label = undefined;
  }
  cachedLabel = typeof label === 'string' && label !== '' ? label : undefined;
  resolved = true;
  return cachedLabel;
}

/** Records that this ladder window now shows the token. */
export async function rememberLadderToken(token: string): Promise<void> {
  const label = await currentWindowLabel();
  if (isLadderLabel(label)) registerLadderWindow(label, token);
}

/** The same, with the label already resolved; does nothing before that. */
export function rememberLadderTokenSync(token: string): void {
  if (isLadderLabel(cachedLabel)) registerLadderWindow(cachedLabel, token);
}

export function isMac(): boolean {
  if (typeof navigator === 'undefined') return false;
  return /mac/i.test(navigator.userAgent ?? '') || /mac/i.test(navigator.platform ?? '');
}

/** The shell makes ladder windows without a native frame everywhere but macOS. */
export function needsCustomChrome(): boolean {
  return isDesktopShell() && !isMac();
}
