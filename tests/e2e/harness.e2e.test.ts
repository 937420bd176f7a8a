import { Refusal, startApp, type App } from './harness';
import refusalCases from '../cases/refusals.json';

let app: App;

beforeAll(async () => {
  app = await startApp({ remembered: { 'l2-creds': '{"key":"k"}' } });
});
afterAll(() => app?.close());

type ShellWindow = Window & {
  __velatrixShell: { invoke(n: string, a?: object): Promise<unknown>; listen(e: string, h: (p: unknown) => void): () => void };
};

async function invokeIn(page: import('playwright-core').Page, name: string, args?: object) {
  return page.evaluate(
    ([n, a]) =>
      (window as unknown as ShellWindow).__velatrixShell.invoke(n as string, a as object | undefined).then(
        (value) => ({ value }),
        (error) => ({ error, isText: typeof error === 'string' }),
      ),
    [name, args] as const,
  );
}

describe('the page harness', () => {
  it('serves the start page for paths that name no file, on loopback', async () => {
    expect(app.url).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
    const res = await fetch(`${app.url}/no/such/page?x=1`);
    expect(res.status).toBe(200);
    expect(await res.text()).toContain('<div id="root"></div>');
    expect((await fetch(`${app.url}/..%2f..%2fetc%2fpasswd`)).headers.get('content-type')).toContain('text/html');
  });

  it('gives every window the shell double, with one vault for all windows and the native texts', async () => {
    const main = await app.openWindow('main', '/');
    const other = await app.openWindow('ladder-x', '/ladder?token=1');
    expect(await invokeIn(main, 'has_l2_creds')).toEqual({ value: true });
    expect(await invokeIn(main, 'has_signing_key', {})).toEqual({ value: false });
    expect(await invokeIn(main, 'arm_signing_key', { key: '0xabc', remember: true })).toEqual({ value: null });
    expect(await invokeIn(other, 'get_signing_key')).toEqual({ value: '0xabc' });
    expect(await invokeIn(other, 'has_persisted_signing_key')).toEqual({ value: true });
    expect(await invokeIn(other, 'arm_signing_key', { key: '0xabc' })).toEqual({
      error: 'invalid args `remember` for command `arm_signing_key`: command arm_signing_key missing required key remember',
      isText: true,
    });
    expect(await invokeIn(other, 'arm_signing_key', { key: '0xabc', remember: 'true' })).toEqual({
      error:
        'invalid args `remember` for command `arm_signing_key`: [json.exception.type_error.302] type must be boolean, but is string',
      isText: true,
    });
    expect(await invokeIn(main, 'Has_signing_key')).toEqual({ error: 'Command Has_signing_key not found', isText: true });

    app.shell.storeFailure = 'Platform secure storage failure: Windows error code 5';
    expect(await invokeIn(main, 'clear_signing_key')).toEqual({
      error: 'Platform secure storage failure: Windows error code 5',
      isText: true,
    });
    expect(await invokeIn(main, 'get_signing_key')).toEqual({ value: null });
    app.shell.storeFailure = null;

    expect(app.shell.calls.filter((c) => c.label === 'ladder-x').map((c) => c.name)).toContain('get_signing_key');
    expect(await invokeIn(other, 'shell:window.list')).toEqual({ value: ['main', 'ladder-x'] });
    expect(await other.evaluate(() => (window as unknown as { __velatrixShell: { label: string } }).__velatrixShell.label)).toBe(
      'ladder-x',
    );
    expect(await main.evaluate(() => (window as unknown as { __velatrixShell: { label: string } }).__velatrixShell.label)).toBe(
      'main',
    );
  });

  it("refuses bad arguments with the router's texts, from the table the native router test reads", async () => {
    const page = await app.openWindow('ladder-refusals', '/');
    const served = refusalCases.filter((c) => app.shell.handles(c.command));
    expect(served.length).toBeGreaterThan(0);
    for (const c of served) {
      expect(await invokeIn(page, c.command, c.payload), `${c.command} ${JSON.stringify(c.payload)}`).toEqual({
        error: c.text,
        isText: true,
      });
    }
  });

  it('takes added commands and sends events to one window', async () => {
    app.shell.handle('book_foto', ({ args }) => {
      if (args.token === '0') throw new Refusal('404|not found');
      return '{"bids":[],"asks":[]}';
    });
    const main = app.shell.pageOf('main')!;
    expect(await invokeIn(main, 'book_foto', { token: '12' })).toEqual({ value: '{"bids":[],"asks":[]}' });
    expect(await invokeIn(main, 'book_foto', { token: '0' })).toEqual({ error: '404|not found', isText: true });

    await main.evaluate(() => {
      const w = window as unknown as ShellWindow & { heard: unknown[] };
      w.heard = [];
      w.__velatrixShell.listen('book:evento', (p) => w.heard.push(p));
    });
    await app.shell.emit('main', 'book:evento', { canal: 'c', tipo: 'aberto' });
    expect(await main.evaluate(() => (window as unknown as { heard: unknown[] }).heard)).toEqual([
      { canal: 'c', tipo: 'aberto' },
    ]);
  });

  it('lets windows of one context share local storage', async () => {
    const main = app.shell.pageOf('main')!;
    const other = app.shell.pageOf('ladder-x')!;
    await main.evaluate(() => localStorage.setItem('velatrix_probe', '1'));
    // The write reaches the other window's renderer a moment later.
    await expect.poll(() => other.evaluate(() => localStorage.getItem('velatrix_probe'))).toBe('1');
  });
});
