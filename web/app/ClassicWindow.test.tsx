import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ClassicWindow } from './ClassicWindow';
import type { ShellBridge } from './shellBridge';

function installShell() {
  const calls: string[] = [];
  const bridge: ShellBridge = {
    label: 'ladder-1',
    invoke: async (name) => {
      calls.push(name);
      return null;
    },
    listen: () => () => {},
  };
  window.__velatrixShell = bridge;
  return calls;
}

afterEach(() => {
  delete window.__velatrixShell;
  vi.restoreAllMocks();
  localStorage.clear();
});

const buttons = () => screen.queryAllByRole('button').map((b) => b.getAttribute('aria-label'));

describe('ClassicWindow', () => {
  it.each([
    ['ladder window in the shell', true, true, false, ['Minimizar', 'Fechar']],
    ['main window in the shell', true, false, false, []],
    ['ladder window on macOS', true, true, true, []],
    ['ladder page in a browser', false, true, false, []],
  ])('%s: window buttons %o', (_, shell, isPopup, mac, expected) => {
    if (shell) installShell();
    if (mac) vi.spyOn(navigator, 'platform', 'get').mockReturnValue('MacIntel');
    const { container } = render(<ClassicWindow title="Jogo" isPopup={isPopup} />);
    expect(buttons()).toEqual(expected);
    const bar = container.querySelector<HTMLElement>('.gt-titlebar')!;
    expect(bar.style.minHeight).toBe(isPopup ? '28px' : '');
    expect(bar.style.paddingLeft).toBe(isPopup && mac ? '72px' : '');
  });

  it('minimises and closes through the shell, and names its buttons in the current language', async () => {
    const calls = installShell();
    localStorage.setItem('velatrix_lang', JSON.stringify({ lang: 'en' }));
    render(<ClassicWindow title="Jogo" isPopup />);
    fireEvent.click(screen.getByRole('button', { name: 'Minimise' }));
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await vi.waitFor(() => expect(calls).toEqual(['shell:window.minimize', 'shell:window.close']));
  });

  it('draws only the title bar when collapsed, and its extra classes otherwise', () => {
    const { container, rerender } = render(
      <ClassicWindow title="Jogo" className="extra" bodyClassName="inner">
        <p>corpo</p>
      </ClassicWindow>,
    );
    expect(container.firstElementChild!.className).toBe('gt-window extra');
    expect(screen.getByText('corpo').parentElement!.className).toContain('inner');
    rerender(
      <ClassicWindow title="Jogo" collapsed>
        <p>corpo</p>
      </ClassicWindow>,
    );
    expect(screen.queryByText('corpo')).toBeNull();
    expect(container.querySelector('.gt-titlebar')).not.toBeNull();
  });

  it('moves the window from the bar, never from a control in it, and hands a right click over', async () => {
    const calls = installShell();
    const onMenu = vi.fn();
    render(<ClassicWindow title="Jogo" right={<button type="button">pin</button>} onTitleContextMenu={onMenu} />);
    fireEvent.mouseDown(screen.getByRole('button', { name: 'pin' }), { buttons: 1 });
    fireEvent.mouseDown(screen.getByText('Jogo'), { buttons: 2 });
    fireEvent.mouseDown(screen.getByText('Jogo'), { buttons: 1 });
    fireEvent.contextMenu(screen.getByText('Jogo'));
    await vi.waitFor(() => expect(calls).toEqual(['shell:window.start_dragging']));
    expect(onMenu).toHaveBeenCalledTimes(1);
  });
});
