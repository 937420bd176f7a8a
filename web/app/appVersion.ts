/** The running program's version, as the shell reports it. */
import { isDesktopShell } from './shell';

/** The version text; null outside the shell, on a refusal, or when the answer is not a text or empty. */
export async function getAppVersion(): Promise<string | null> {
  if (!isDesktopShell()) return null;
  try {
    const { appVersion } = await import('./shellBridge');
    const v = await appVersion();
    return v !== '' ? v : null;
  } catch {
    return null;
  }
}
