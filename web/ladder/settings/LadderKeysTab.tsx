import { useEffect, useRef, useState } from 'react';
import { useTexts } from '@app/texts';
import { cn } from '@app/ui/cn';
import {
  comboOfEvent,
  conflictingActions,
  displayCombo,
  setCapturingKeys,
  SHORTCUT_ACTIONS,
  useLadderShortcuts,
  type ShortcutAction,
} from '../layout';
import { DefaultsButton, SectionHeading } from './controls';

/**
 * While `action` is set, takes every key press of the window before anything
 * else sees it: Escape ends without change, a bare modifier keeps waiting,
 * any other press becomes the action's combo.
 */
function useKeyCapture(action: ShortcutAction | null, onCombo: (action: ShortcutAction, combo: string) => void, end: () => void) {
  const latest = useRef({ onCombo, end });
  useEffect(() => {
    latest.current = { onCombo, end };
  });
  useEffect(() => {
    if (action === null) return;
    setCapturingKeys(true);
    const onKeyDown = (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (e.key === 'Escape') {
        latest.current.end();
        return;
      }
      const combo = comboOfEvent(e);
      if (combo === null) return;
      latest.current.onCombo(action, combo);
      latest.current.end();
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => {
      window.removeEventListener('keydown', onKeyDown, true);
      setCapturingKeys(false);
    };
  }, [action]);
}

function WarningIcon({ title }: { title: string }) {
  return (
    <span data-sends-orders="" title={title} className="text-amber-600">
      ⚠
    </span>
  );
}

/** The keyboard shortcuts: on/off, one key per action, the digit option. */
export function LadderKeysTab() {
  const texts = useTexts();
  const k = texts.ladderConfig.teclas;
  const { shortcuts, update, reset } = useLadderShortcuts();
  const [capturing, setCapturing] = useState<ShortcutAction | null>(null);
  const conflicts = conflictingActions(shortcuts.keys);
  const setKey = (action: ShortcutAction, combo: string) => update({ keys: { ...shortcuts.keys, [action]: combo } });

  useKeyCapture(capturing, setKey, () => setCapturing(null));

  const off = !shortcuts.enabled;
  return (
    <div className="flex flex-col gap-4" data-tab-body="keys">
      <section className="flex flex-col gap-1">
        <SectionHeading right={<DefaultsButton label={texts.ladderConfig.padrao} title={k.voltarPadrao} onClick={reset} />}>
          {k.titulo}
        </SectionHeading>
        <p className="text-[0.85em] text-muted-foreground">{k.ajuda}</p>
      </section>
      <label className="flex items-center gap-2">
        <input
          type="checkbox"
          data-enabled=""
          checked={shortcuts.enabled}
          onChange={(e) => update({ enabled: e.target.checked })}
        />
        {k.ligados}
      </label>
      <div className={cn('flex flex-col gap-3', off && 'pointer-events-none opacity-40')} data-keys-list="">
        <div className="flex flex-col gap-1">
          {SHORTCUT_ACTIONS.map((a) => {
            const combo = shortcuts.keys[a.id];
            const waiting = capturing === a.id;
            const conflict = conflicts.has(a.id);
            return (
              <div key={a.id} className="flex items-center gap-2" data-action={a.id}>
                <span className="min-w-0 flex-1">
                  <span className="flex items-center gap-1 font-semibold">
                    {texts.atalhos[a.id].label}
                    {a.sendsOrders && <WarningIcon title={k.mexeEmDinheiro} />}
                  </span>
                  <span className="block text-[0.8em] text-muted-foreground">{texts.atalhos[a.id].desc}</span>
                </span>
                <button
                  type="button"
                  data-key-button=""
                  data-conflict={conflict ? '1' : undefined}
                  data-capturing={waiting ? '1' : undefined}
                  title={waiting ? k.aperteAjuda : k.cliqueEAperte}
                  className={cn(
                    'min-w-20 rounded border px-2 py-0.5 font-mono',
                    conflict ? 'border-red-600 text-red-600' : 'border-border',
                    waiting && 'animate-pulse border-amber-500',
                  )}
                  onClick={() => setCapturing(waiting ? null : a.id)}
                >
                  {waiting ? k.aperte : displayCombo(combo)}
                </button>
                <button
                  type="button"
                  data-clear=""
                  disabled={combo === ''}
                  title={k.tirarTecla}
                  aria-label={k.tirarTecla}
                  className="px-1 disabled:opacity-30"
                  onClick={() => setKey(a.id, '')}
                >
                  ×
                </button>
              </div>
            );
          })}
        </div>
        {conflicts.size > 0 && (
          <p className="text-[0.85em] text-red-600" data-conflict-warning="">
            {k.conflito}
          </p>
        )}
        <label className="flex flex-col gap-0.5">
          <span className="flex items-center gap-2">
            <input
              type="checkbox"
              data-digits=""
              checked={shortcuts.digitsSelectStake}
              onChange={(e) => update({ digitsSelectStake: e.target.checked })}
            />
            <span>
              {k.digitos1}
              <b>1–9</b>
              {k.digitos2}
            </span>
          </span>
          <span className="text-[0.8em] text-muted-foreground">{k.digitosAjuda}</span>
        </label>
      </div>
      <p className="text-[0.85em] text-muted-foreground">{k.naoDispara}</p>
    </div>
  );
}
