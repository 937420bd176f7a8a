import { afterEach, describe, expect, it, vi } from 'vitest';
import { isDesktopShell, shellInvoke, vaultInvoke } from './shell';
import { SHELL_EVENTS, appVersion, shellWindow, updater, type ShellBridge } from './shellBridge';

function installBridge(answer: (name: string, args: unknown) => Promise<unknown>) {
  const calls: Array<[string, unknown]> = [];
  const bridge: ShellBridge = {
    label: 'main',
    invoke: (name, args) => {
      calls.push([name, args]);
      return answer(name, args);
    },
    listen: () => () => {},
  };
  window.__velatrixShell = bridge;
  return calls;
}

afterEach(() => {
  delete window.__velatrixShell;
});

describe('calling the native side', () => {
  it('sees the shell only when its bridge object is present', () => {
    expect(isDesktopShell()).toBe(false);
    installBridge(async () => null);
    expect(isDesktopShell()).toBe(true);
  });

  it('resolves with the reply as it came and rejects with the plain refusal text', async () => {
    installBridge(async (name) => {
      if (name === 'has_signing_key') return false;
      if (name === 'get_signing_key') return null;
      throw 'invalid args `remember` for command `arm_signing_key`: command arm_signing_key missing required key remember';
    });
    await expect(shellInvoke('has_signing_key', {})).resolves.toBe(false);
    await expect(vaultInvoke('get_signing_key')).resolves.toBeNull();
    const refusal = await vaultInvoke('arm_signing_key', { key: 'k' }).catch((e: unknown) => e);
    expect(typeof refusal).toBe('string');
    expect(refusal).toMatch(/^invalid args `remember`/);
  });

  it('sends window operations with the calling window implied unless a label is given', async () => {
    const calls = installBridge(async () => null);
    await shellWindow.setTitle('A');
    await shellWindow.setFocus('ladder-1');
    await shellWindow.setAlwaysOnTop(true);
    expect(calls).toEqual([
      ['shell:window.set_title', { title: 'A' }],
      ['shell:window.set_focus', { label: 'ladder-1' }],
      ['shell:window.set_always_on_top', { onTop: true }],
    ]);
    expect(SHELL_EVENTS.windowResized).toBe('shell:window.resized');
  });

  it('hands a call to the shell in the caller’s own turn once the bridge is loaded', async () => {
    const calls = installBridge(async () => true);
    await vaultInvoke('has_signing_key');
    calls.length = 0;
    void vaultInvoke('get_l2_creds');
    void shellInvoke('has_l2_creds');
    expect(calls.map(([name]) => name)).toEqual(['get_l2_creds', 'has_l2_creds']);
  });

  it('does not call a missing shell', async () => {
    const spy = vi.fn();
    await expect(shellInvoke('has_signing_key').then(spy)).rejects.toThrow('desktop shell not present');
    expect(spy).not.toHaveBeenCalled();
  });

  const offer = { version: '0.1.27', currentVersion: '0.1.26', date: null, body: 'notas', rawJson: {}, rid: 3 };
  // Each service's reply is read by its record; one that does not fit rejects with a text, as a refusal does.
  it.each<[string, () => Promise<unknown>, unknown, unknown]>([
    ['shell:window.inner_size', () => shellWindow.innerSize(), { width: 560, height: 1000 }, { width: 560 }],
    ['shell:window.outer_size', () => shellWindow.outerSize(), { width: 560, height: 1000 }, { width: '560', height: 1000 }],
    ['shell:window.outer_position', () => shellWindow.outerPosition(), { x: -8, y: 0 }, null],
    ['shell:window.scale_factor', () => shellWindow.scaleFactor(), 2, 0],
    ['shell:window.list', () => shellWindow.list(), ['main', 'ladder-1'], ['main', 1]],
    ['shell:app.version', () => appVersion(), '0.1.26', 26],
    ['shell:updater.check', () => updater.check(), offer, { version: '0.1.27', currentVersion: '0.1.26' }],
    ['shell:updater.check', () => updater.check(), null, []],
    ['shell:window.set_focus', () => shellWindow.setFocus(), null, true],
    ['shell:updater.install', () => updater.install(3), null, {}],
  ])('%s: a fitting reply resolves as its record, a malformed one rejects with a text', async (name, call, good, bad) => {
    let reply = good;
    installBridge(async () => reply);
    await expect(call()).resolves.toEqual(good);
    reply = bad;
    const refusal = await call().catch((e: unknown) => e);
    expect(typeof refusal).toBe('string');
    expect(refusal).toMatch(new RegExp(`^unexpected reply of \`${name}\`: `));
  });
});
