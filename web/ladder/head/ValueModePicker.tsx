import { useRef, useState } from 'react';
import { useTexts } from '@app/texts';
import type { ValueMode } from '../layout';
import { useDismiss } from './dismiss';

/** The value modes in the order the menu lists them, with their letters. */
export const VALUE_MODES: readonly { mode: ValueMode; letter: string }[] = [
  { mode: 'cotas', letter: 'C' },
  { mode: 'stake', letter: '$' },
  { mode: 'liability', letter: 'R' },
];

/** The mode a window shows from its money switch and lay convention. */
export function shownValueMode(stakeMode: boolean, layMode: 'stake' | 'liability'): ValueMode {
  if (!stakeMode) return 'cotas';
  return layMode === 'liability' ? 'liability' : 'stake';
}

const letterOf = (mode: ValueMode) => VALUE_MODES.find((m) => m.mode === mode)!.letter;

export function ValueModePicker({ mode, onPick }: { mode: ValueMode; onPick(mode: ValueMode): void }) {
  const t = useTexts().ladder;
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLDivElement | null>(null);
  useDismiss(open, anchor, () => setOpen(false));
  const texts = t.valores[mode];
  return (
    <div ref={anchor} className="gt-vmenu-anchor">
      <button
        type="button"
        className="gt-sbtn"
        data-mode={mode}
        title={`${texts.label} — ${texts.hint}. ${t.cliqueParaEscolher}`}
        onClick={() => setOpen((o) => !o)}
      >
        {letterOf(mode)}
      </button>
      {open && (
        <div className="gt-vmenu" role="menu">
          {VALUE_MODES.map((m) => (
            <button
              key={m.mode}
              type="button"
              role="menuitem"
              className="gt-vmenu-item"
              data-current={m.mode === mode ? '1' : undefined}
              title={t.valores[m.mode].hint}
              onClick={() => {
                onPick(m.mode);
                setOpen(false);
              }}
            >
              <span className="gt-vmenu-badge" data-mode={m.mode}>
                {m.letter}
              </span>
              <span className="gt-vmenu-label">{t.valores[m.mode].label}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
