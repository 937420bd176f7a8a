import { createPrefStore } from '@app/prefs';
import { currentTexts } from '@app/texts';
import { SHORTCUT_IDS, type ShortcutId } from '@app/texts/ladderIds';

/** Each action's default combo, and whether it sends orders. */
const ACTION_DEFAULTS: Readonly<Record<ShortcutId, { combo: string; sendsOrders: boolean }>> = {
  cancelAll: { combo: 'Delete', sendsOrders: false },
  cancelBack: { combo: 'B', sendsOrders: false },
  cancelLay: { combo: 'L', sendsOrders: false },
  closeMarket: { combo: 'Shift+F', sendsOrders: true },
  center: { combo: 'C', sendsOrders: false },
  centerAll: { combo: 'Shift+C', sendsOrders: false },
  toggleStakeMode: { combo: 'M', sendsOrders: false },
  invertOdds: { combo: 'I', sendsOrders: false },
  openSettings: { combo: ',', sendsOrders: false },
};

/** The actions a key can trigger, in the order a combo is matched. */
export const SHORTCUT_ACTIONS: readonly { id: ShortcutId; combo: string; sendsOrders: boolean }[] = SHORTCUT_IDS.map((id) => ({
  id,
  ...ACTION_DEFAULTS[id],
}));

export type ShortcutAction = ShortcutId;

export interface LadderShortcuts {
  enabled: boolean;
  digitsSelectStake: boolean;
  /** Action → combo text; the empty text means no key. */
  keys: Record<ShortcutAction, string>;
}

export const LADDER_SHORTCUTS_KEY = 'velatrix_ladder_shortcuts';

export const LADDER_SHORTCUTS_DEFAULTS: LadderShortcuts = {
  enabled: true,
  digitsSelectStake: true,
  keys: Object.fromEntries(SHORTCUT_ACTIONS.map((a) => [a.id, a.combo])) as Record<ShortcutAction, string>,
};

export function normalizeLadderShortcuts(stored: unknown): LadderShortcuts {
  const rec = (stored && typeof stored === 'object' ? stored : {}) as Record<string, unknown>;
  const keys = (rec.keys && typeof rec.keys === 'object' ? rec.keys : {}) as Record<string, unknown>;
  return {
    enabled: rec.enabled !== false,
    digitsSelectStake: rec.digitsSelectStake !== false,
    keys: Object.fromEntries(
      SHORTCUT_ACTIONS.map((a) => [a.id, typeof keys[a.id] === 'string' ? keys[a.id] : a.combo]),
    ) as Record<ShortcutAction, string>,
  };
}

const shortcutsStore = createPrefStore(LADDER_SHORTCUTS_KEY, LADDER_SHORTCUTS_DEFAULTS, normalizeLadderShortcuts);

export function readLadderShortcuts(): LadderShortcuts {
  return shortcutsStore.read();
}

/** The shortcuts, following every change made in any window. */
export function useLadderShortcuts(): {
  shortcuts: LadderShortcuts;
  update(partial: Partial<LadderShortcuts>): void;
  reset(): void;
} {
  const { value, update, reset } = shortcutsStore.use();
  return { shortcuts: value, update, reset };
}

const MODIFIER_KEYS = new Set(['Control', 'Alt', 'Shift', 'Meta']);
/** Modifier names in the order a combo writes them. */
const MODIFIERS = ['Ctrl', 'Alt', 'Shift', 'Cmd'] as const;

type KeyLike = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'>;

/**
 * The combo text of a key press, from the character or key the layout
 * produced (Shift+3 on a US keyboard is "Shift+#"); null for a bare modifier.
 */
export function comboOfEvent(e: KeyLike): string | null {
  if (MODIFIER_KEYS.has(e.key)) return null;
  const held = [e.ctrlKey, e.altKey, e.shiftKey, e.metaKey];
  const parts: string[] = MODIFIERS.filter((_, i) => held[i]);
  const name = e.key === ' ' ? 'Space' : [...e.key].length === 1 ? e.key.toUpperCase() : e.key;
  parts.push(name);
  return parts.join('+');
}

/** Splits a combo into its modifiers and its key; the key itself may be "+". */
function comboParts(combo: string): string[] {
  const parts: string[] = [];
  let rest = combo;
  for (const m of MODIFIERS) {
    if (rest.startsWith(`${m}+`) && rest.length > m.length + 1) {
      parts.push(m);
      rest = rest.slice(m.length + 1);
    }
  }
  parts.push(rest);
  return parts;
}

const KEY_SYMBOLS: Record<string, string> = {
  ArrowUp: '↑',
  ArrowDown: '↓',
  ArrowLeft: '←',
  ArrowRight: '→',
  Escape: 'Esc',
  Delete: 'Del',
  Backspace: '⌫',
  Enter: 'Enter',
};

/** A combo as the settings panel shows it. */
export function displayCombo(combo: string): string {
  if (combo === '') return '—';
  return comboParts(combo)
    .map((part) => (part === 'Space' ? currentTexts().ladderConfig.teclas.espaco : (KEY_SYMBOLS[part] ?? part)))
    .join(' + ');
}

/** Actions whose key is also another action's key. */
export function conflictingActions(keys: Readonly<Record<ShortcutAction, string>>): Set<ShortcutAction> {
  const conflicts = new Set<ShortcutAction>();
  for (const a of SHORTCUT_ACTIONS) {
    const combo = keys[a.id];
    if (!combo) continue;
    if (SHORTCUT_ACTIONS.some((b) => b.id !== a.id && keys[b.id] === combo)) conflicts.add(a.id);
  }
  return conflicts;
}
