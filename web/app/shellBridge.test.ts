import { afterEach, describe, expect, it, vi } from 'vitest';
import { isDesktopShell, shellInvoke, vaultInvoke } from './shell';
import { SHELL_EVENTS, shellWindow, type ShellBridge } from './shellBridge';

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

  it('does not call a missing shell', async () => {
    const spy = vi.fn();
    await expect(shellInvoke('has_signing_key').then(spy)).rejects.toThrow('desktop shell not present');
    expect(spy).not.toHaveBeenCalled();
  });
});
