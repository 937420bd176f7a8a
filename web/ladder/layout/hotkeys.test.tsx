import { act, render, renderHook } from '@testing-library/react';
import { isTypingTarget, useLadderHotkeys, type HotkeyOptions } from './hotkeys';
import { LADDER_SHORTCUTS_DEFAULTS, LADDER_SHORTCUTS_KEY, type LadderShortcuts } from './shortcuts';

function storeShortcuts(s: Partial<LadderShortcuts>, keys: Partial<LadderShortcuts['keys']> = {}) {
  localStorage.setItem(
    LADDER_SHORTCUTS_KEY,
    JSON.stringify({
      ...LADDER_SHORTCUTS_DEFAULTS,
      ...s,
      keys: { ...LADDER_SHORTCUTS_DEFAULTS.keys, ...keys },
    }),
  );
  act(() => {
    window.dispatchEvent(new StorageEvent('storage', { key: LADDER_SHORTCUTS_KEY }));
  });
}

/** Presses a key on the target (the window by default); returns whether the default was prevented. */
function press(key: string, mods: KeyboardEventInit = {}, target: EventTarget = window): boolean {
  const e = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...mods });
  act(() => {
    target.dispatchEvent(e);
  });
  return e.defaultPrevented;
}

function mount(options: HotkeyOptions = {}) {
  const handlers = {
    cancelAll: vi.fn(),
    cancelBack: vi.fn(),
    closeMarket: vi.fn(),
    toggleStakeMode: vi.fn(),
  };
  const onSelectStake = vi.fn();
  const hook = renderHook((o: HotkeyOptions) => useLadderHotkeys(handlers, { onSelectStake, ...o }), {
    initialProps: options,
  });
  return { handlers, onSelectStake, hook };
}

beforeEach(() => {
  localStorage.clear();
  window.dispatchEvent(new StorageEvent('storage', { key: null }));
});

describe('useLadderHotkeys', () => {
  it('a digit selects the stake at its position, before any action', () => {
    storeShortcuts({}, { cancelAll: '3' });
    const { onSelectStake, handlers } = mount();
    expect(press('3')).toBe(true);
    expect(onSelectStake).toHaveBeenCalledExactlyOnceWith(2);
    expect(handlers.cancelAll).not.toHaveBeenCalled();
  });

  it.each([
    ['0', {}],
    ['#', { shiftKey: true }],
    ['3', { ctrlKey: true }],
  ])('%s with %j selects no stake', (k, mods) => {
    const { onSelectStake } = mount();
    press(k, mods);
    expect(onSelectStake).not.toHaveBeenCalled();
  });

  it('with digit selection off, a digit bound to an action fires it', () => {
    storeShortcuts({ digitsSelectStake: false }, { cancelAll: '3' });
    const { onSelectStake, handlers } = mount();
    press('3');
    expect(handlers.cancelAll).toHaveBeenCalledOnce();
    expect(onSelectStake).not.toHaveBeenCalled();
  });

  it('a window without onSelectStake lets digits reach the actions', () => {
    storeShortcuts({}, { toggleStakeMode: '2' });
    const handlers = { toggleStakeMode: vi.fn() };
    renderHook(() => useLadderHotkeys(handlers, {}));
    press('2');
    expect(handlers.toggleStakeMode).toHaveBeenCalledOnce();
  });

  it('a held key runs its shortcut once: the repeated keydowns run nothing', () => {
    storeShortcuts({}, { closeMarket: 'Shift+F' });
    const { onSelectStake, handlers } = mount();
    press('F', { shiftKey: true });
    for (let i = 0; i < 5; i++) press('F', { shiftKey: true, repeat: true });
    for (let i = 0; i < 3; i++) press('2', { repeat: true });
    expect(handlers.closeMarket).toHaveBeenCalledTimes(1);
    expect(onSelectStake).not.toHaveBeenCalled();
  });

  it('of two actions on one combo only the first fires', () => {
    storeShortcuts({}, { closeMarket: 'B' });
    const { handlers } = mount();
    expect(press('b')).toBe(true);
    expect(handlers.cancelBack).toHaveBeenCalledOnce();
    expect(handlers.closeMarket).not.toHaveBeenCalled();
  });

  it('the first match ends the matching even when the window gave it no handler', () => {
    storeShortcuts({}, { cancelLay: 'M' });
    const { handlers } = mount();
    expect(press('m')).toBe(false);
    expect(handlers.toggleStakeMode).not.toHaveBeenCalled();
  });

  it('an action without a key never matches', () => {
    storeShortcuts({}, { cancelAll: '', cancelBack: '' });
    const { handlers } = mount();
    press('Delete');
    press('b');
    expect(handlers.cancelAll).not.toHaveBeenCalled();
    expect(handlers.cancelBack).not.toHaveBeenCalled();
  });

  it.each([
    ['an input', () => document.createElement('input')],
    ['a text area', () => document.createElement('textarea')],
    ['a select', () => document.createElement('select')],
  ])('typing in %s triggers nothing, digits included', (_, make) => {
    const { handlers, onSelectStake } = mount();
    const el = document.body.appendChild(make());
    press('b', {}, el);
    press('3', {}, el);
    expect(handlers.cancelBack).not.toHaveBeenCalled();
    expect(onSelectStake).not.toHaveBeenCalled();
    el.remove();
  });

  it('does nothing while suspended and resumes after', () => {
    const { handlers, onSelectStake, hook } = mount({ suspended: true });
    press('b');
    press('3');
    expect(handlers.cancelBack).not.toHaveBeenCalled();
    expect(onSelectStake).not.toHaveBeenCalled();
    hook.rerender({ suspended: false });
    press('b');
    expect(handlers.cancelBack).toHaveBeenCalledOnce();
  });

  it('does nothing while disabled, and follows a change made in another window', () => {
    storeShortcuts({ enabled: false });
    const { handlers, onSelectStake } = mount();
    press('Delete');
    press('3');
    expect(handlers.cancelAll).not.toHaveBeenCalled();
    expect(onSelectStake).not.toHaveBeenCalled();
    storeShortcuts({ enabled: true }, { cancelAll: 'Shift+X' });
    press('Delete');
    press('X', { shiftKey: true });
    expect(handlers.cancelAll).toHaveBeenCalledOnce();
  });

  it('obeys a key stored by another window before this one has drawn the change', () => {
    const { handlers } = mount();
    // Written, with no storage event handled yet and so no render since.
    localStorage.setItem(
      LADDER_SHORTCUTS_KEY,
      JSON.stringify({ ...LADDER_SHORTCUTS_DEFAULTS, keys: { ...LADDER_SHORTCUTS_DEFAULTS.keys, cancelAll: 'K' } }),
    );
    press('Delete');
    expect(handlers.cancelAll).not.toHaveBeenCalled();
    press('K');
    expect(handlers.cancelAll).toHaveBeenCalledOnce();
  });
});

it('isTypingTarget knows inputs, text areas, selects and editable elements', () => {
  const { container } = render(
    <div>
      <input />
      <textarea />
      <select />
      <div contentEditable suppressContentEditableWarning>
        x
      </div>
      <button>b</button>
    </div>,
  );
  const [input, area, select, editable, button] = Array.from(container.firstElementChild!.children);
  // jsdom does not compute isContentEditable; a browser does, for the element and everything inside it.
  Object.defineProperty(editable, 'isContentEditable', { value: true });
  expect([input, area, select, editable, button].map(isTypingTarget)).toEqual([true, true, true, true, false]);
  expect(isTypingTarget(null)).toBe(false);
});
