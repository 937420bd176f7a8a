import { isDesktopShell } from './shell';

/** The application's version as the shell reports it; null outside the shell or on any failure. */
export async function getAppVersion(): Promise<string | null> {
  try {
    if (!isDesktopShell()) return null;
    const { appVersion } = await import('./shellBridge');
    const v = await appVersion();
    return typeof v === 'string' && v !== '' ? v : null;
  } catch {
    return null;
  }
}
