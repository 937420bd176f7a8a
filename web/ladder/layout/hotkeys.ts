import { useEffect, useRef } from 'react';
import { isCapturingKeys } from './keyCapture';
import { comboOfEvent, readLadderShortcuts, SHORTCUT_ACTIONS, type ShortcutAction } from './shortcuts';

/** Keys pressed here are typing, not shortcuts. */
export function isTypingTarget(element: EventTarget | null | undefined): boolean {
  if (!(element instanceof HTMLElement)) return false;
  const tag = element.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || element.isContentEditable === true;
}

export interface HotkeyOptions {
  /** No key does anything, digits included (the settings dialog is open). */
  suspended?: boolean;
  /** Digits 1–9 pick the stake button at that position. */
  onSelectStake?: (index: number) => void;
}

/**
 * Installs the window's key dispatcher. Digits come before actions; of two
 * actions on one combo only the first in the list ever fires, even when the
 * window gives it no handler.
 */
export function useLadderHotkeys(handlers: Partial<Record<ShortcutAction, () => void>>, options: HotkeyOptions = {}): void {
  const latest = useRef({ handlers, options });
  useEffect(() => {
    latest.current = { handlers, options };
  });

  useEffect(() => {
    const onKeyDown = (e: KeyboardEvent) => {
      // A held key repeats its keydown: acting on each would, for instance, arm and then confirm the market close.
      if (e.repeat) return;
      const { handlers, options } = latest.current;
      // Read at the press, not from the last render: a key changed in another
      // window is obeyed from the first press after it was stored.
      const shortcuts = readLadderShortcuts();
      if (!shortcuts.enabled || options.suspended || isCapturingKeys() || isTypingTarget(e.target)) return;
      const combo = comboOfEvent(e);
      if (combo === null) return;
      if (shortcuts.digitsSelectStake && options.onSelectStake && /^[1-9]$/.test(combo)) {
        e.preventDefault();
        options.onSelectStake(Number(combo) - 1);
        return;
      }
      const action = SHORTCUT_ACTIONS.find((a) => shortcuts.keys[a.id] !== '' && shortcuts.keys[a.id] === combo);
      const handler = action && handlers[action.id];
      if (handler) {
        e.preventDefault();
        handler();
      }
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
