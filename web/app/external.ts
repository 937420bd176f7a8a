/** Opens an address in the system's browser. */
import { isDesktopShell } from '@app/shell';

const OPEN_URL_SERVICE = 'shell:opener.open_url';

function report(url: string, error: unknown): false {
  console.error('Não foi possível abrir a URL no navegador', url, error);
  return false;
}

/**
 * Inside the shell the shell's opener takes the address (it refuses
 * addresses outside its permitted patterns); outside it a new browsing
 * context opens it. True when the address was handed over.
 */
export async function openExternalUrl(url: string): Promise<boolean> {
  if (!isDesktopShell()) {
    try {
      // With "noopener" the browser gives back no window even on success,
      // so only a throw means the address was not handed over.
      window.open(url, '_blank', 'noopener,noreferrer');
      return true;
    } catch (error) {
      return report(url, error);
    }
  }
  try {
    const { invoke } = await import('@app/shellBridge');
    await invoke(OPEN_URL_SERVICE, { url });
    return true;
  } catch (error) {
    return report(url, error);
  }
}
