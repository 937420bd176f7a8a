import { comboOfEvent, conflictingActions, displayCombo, LADDER_SHORTCUTS_DEFAULTS, normalizeLadderShortcuts } from './shortcuts';

const key = (k: string, mods: Partial<Record<'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey', boolean>> = {}) => ({
  key: k,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...mods,
});

describe('normalizeLadderShortcuts', () => {
  it.each([null, 'x', 3, [], { keys: 'B' }])('reads garbage %j as the defaults', (stored) => {
    expect(normalizeLadderShortcuts(stored)).toEqual(LADDER_SHORTCUTS_DEFAULTS);
  });

  it('keeps stored texts, the empty one included, and defaults the rest', () => {
    const s = normalizeLadderShortcuts({
      enabled: 0,
      digitsSelectStake: false,
      keys: { cancelAll: '', cancelBack: 'Shift+B', cancelLay: 7, center: null, unknown: 'X' },
    });
    expect(s.enabled).toBe(true);
    expect(s.digitsSelectStake).toBe(false);
    expect(s.keys).toEqual({ ...LADDER_SHORTCUTS_DEFAULTS.keys, cancelAll: '', cancelBack: 'Shift+B' });
  });
});

describe('comboOfEvent', () => {
  it.each([
    [key('b'), 'B'],
    [key('B', { shiftKey: true }), 'Shift+B'],
    [key('#', { shiftKey: true }), 'Shift+#'],
    [key(' '), 'Space'],
    [key(','), ','],
    [key('é'), 'É'],
    [key('Delete'), 'Delete'],
    [key('F5'), 'F5'],
    [key('ArrowUp', { altKey: true }), 'Alt+ArrowUp'],
    [key('k', { metaKey: true, shiftKey: true, altKey: true, ctrlKey: true }), 'Ctrl+Alt+Shift+Cmd+K'],
    [key('Shift', { shiftKey: true }), null],
    [key('Control', { ctrlKey: true }), null],
    [key('Alt'), null],
    [key('Meta'), null],
  ])('%j → %j', (e, combo) => {
    expect(comboOfEvent(e)).toBe(combo);
  });
});

it.each([
  ['', '—'],
  ['Delete', 'Del'],
  ['Shift+ArrowUp', 'Shift + ↑'],
  ['Ctrl+Alt+ArrowLeft', 'Ctrl + Alt + ←'],
  ['Escape', 'Esc'],
  ['Backspace', '⌫'],
  ['Cmd+Enter', 'Cmd + Enter'],
  ['Ctrl+Space', 'Ctrl + Espaço'],
  ['Shift++', 'Shift + +'],
  ['+', '+'],
  ['B', 'B'],
])('displayCombo(%j) = %j', (combo, shown) => {
  expect(displayCombo(combo)).toBe(shown);
});

it('conflictingActions names every action sharing a non-empty combo', () => {
  const keys = { ...LADDER_SHORTCUTS_DEFAULTS.keys, closeMarket: 'B', center: '', centerAll: '' };
  expect(conflictingActions(keys)).toEqual(new Set(['cancelBack', 'closeMarket']));
  expect(conflictingActions(LADDER_SHORTCUTS_DEFAULTS.keys).size).toBe(0);
});
