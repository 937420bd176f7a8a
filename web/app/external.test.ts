import { openExternalUrl } from '@app/external';
import type { ShellBridge } from '@app/shellBridge';

const URL_ = 'https://example.org/page';

afterEach(() => {
  delete window.__velatrixShell;
  vi.restoreAllMocks();
});

describe('openExternalUrl', () => {
  it('outside the shell opens a new browsing context without opener, and counts that as handed over', async () => {
    // With "noopener" browsers return null even when the tab opened.
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    await expect(openExternalUrl(URL_)).resolves.toBe(true);
    expect(open).toHaveBeenCalledWith(URL_, '_blank', 'noopener,noreferrer');
  });

  it('outside the shell reports false when the browser throws', async () => {
    vi.spyOn(window, 'open').mockImplementation(() => {
      throw new Error('blocked');
    });
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(openExternalUrl(URL_)).resolves.toBe(false);
    expect(log).toHaveBeenCalledWith('Não foi possível abrir a URL no navegador', URL_, expect.any(Error));
  });

  it("inside the shell hands the address to the shell's opener", async () => {
    const invoke = vi.fn<ShellBridge['invoke']>().mockResolvedValue(null);
    window.__velatrixShell = { label: 'main', invoke, listen: () => () => undefined };
    const open = vi.spyOn(window, 'open');
    await expect(openExternalUrl(URL_)).resolves.toBe(true);
    expect(invoke).toHaveBeenCalledWith('shell:opener.open_url', { url: URL_ });
    expect(open).not.toHaveBeenCalled();
  });

  it('inside the shell reports false and logs when the opener refuses the address', async () => {
    const invoke = vi.fn<ShellBridge['invoke']>().mockRejectedValue('url not allowed');
    window.__velatrixShell = { label: 'main', invoke, listen: () => () => undefined };
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(openExternalUrl('https://elsewhere.test/')).resolves.toBe(false);
    expect(log).toHaveBeenCalledWith('Não foi possível abrir a URL no navegador', 'https://elsewhere.test/', 'url not allowed');
  });
});
