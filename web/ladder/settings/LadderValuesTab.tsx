import { useRef, useState } from 'react';
import { useTexts } from '@app/texts';
import { cn } from '@app/ui/cn';
import { moveItem, useLadderLayout } from '../layout';
import { SettingSelect } from './controls';

/** The most stake buttons a ladder carries. */
export const MAX_STAKES = 8;

// The same words in both languages: there is no key for it.
const firstStakeTitle = (value: number) =>
  `Este é o valor padrão: toda ladder abre em ${value}. Pra trocar, mova outro para a primeira posição.`;

/**
 * The stakes after an edit commits: the text read as a number and rounded
 * down; a finite value above 0 replaces the edited entry, or is appended when
 * adding; duplicates then collapse, the first one winning. Null when the
 * text changes nothing.
 */
export function committedStakes(stakes: readonly number[], editing: number | 'new', text: string): number[] | null {
  const n = text.trim() === '' ? NaN : Math.floor(Number(text));
  if (!Number.isFinite(n) || n <= 0) return null;
  let next: number[];
  if (editing === 'new') {
    if (stakes.includes(n) || stakes.length >= MAX_STAKES) return null;
    next = [...stakes, n];
  } else {
    next = stakes.map((v, i) => (i === editing ? n : v));
  }
  return next.filter((v, i) => next.indexOf(v) === i);
}

function StakeEditor({ initial, onCommit, onCancel }: { initial: string; onCommit(text: string): void; onCancel(): void }) {
  const [text, setText] = useState(initial);
  // Closing the editor takes the focus away from it; that blur must not commit.
  const done = useRef(false);
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (commit) onCommit(text);
    else onCancel();
  };
  return (
    <input
      type="number"
      min={1}
      autoFocus
      data-stake-editor=""
      className="w-20 rounded border border-amber-500 px-1 py-0.5"
      value={text}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={(e) => {
        if (e.key === 'Enter') finish(true);
        else if (e.key === 'Escape') {
          e.preventDefault();
          finish(false);
        }
      }}
      onBlur={() => finish(true)}
    />
  );
}

/** The stake buttons: order, edit, remove, add; and where a value-mode change applies. */
export function LadderValuesTab() {
  const c = useTexts().ladderConfig;
  const v = c.valores;
  const { layout, update } = useLadderLayout();
  const stakes = layout.stakes;
  const [editing, setEditing] = useState<number | 'new' | null>(null);

  const commit = (text: string) => {
    if (editing === null) return;
    const next = committedStakes(stakes, editing, text);
    setEditing(null);
    if (next) update({ stakes: next });
  };
  const editor = (initial: string) => (
    <StakeEditor key={String(editing)} initial={initial} onCommit={commit} onCancel={() => setEditing(null)} />
  );

  const full = stakes.length >= MAX_STAKES;
  return (
    <div className="flex flex-col gap-4" data-tab-body="values">
      <section className="flex flex-col gap-1">
        <h3 className="font-semibold">{v.titulo}</h3>
        <p className="text-[0.85em] text-muted-foreground">{v.ajuda(MAX_STAKES)}</p>
      </section>
      <div className="flex flex-wrap items-center gap-1.5" data-stakes="">
        {stakes.map((value, i) =>
          editing === i ? (
            <span key={`edit-${i}`}>{editor(String(value))}</span>
          ) : (
            <div
              key={value}
              data-stake={value}
              title={i === 0 ? firstStakeTitle(value) : undefined}
              className={cn(
                'flex items-center gap-0.5 rounded border px-1 py-0.5 font-semibold',
                i === 0 ? 'border-amber-500 bg-amber-100 text-amber-900' : 'border-border',
              )}
            >
              <button
                type="button"
                data-move="left"
                disabled={i === 0}
                className="px-0.5 disabled:opacity-30"
                onClick={() => update({ stakes: moveItem(stakes, value, -1) })}
              >
                ‹
              </button>
              <span>{value}</span>
              <button
                type="button"
                data-move="right"
                disabled={i === stakes.length - 1}
                className="px-0.5 disabled:opacity-30"
                onClick={() => update({ stakes: moveItem(stakes, value, 1) })}
              >
                ›
              </button>
              <button
                type="button"
                data-edit=""
                title={v.editar}
                aria-label={v.editar}
                className="px-0.5"
                onClick={() => setEditing(i)}
              >
                ✎
              </button>
              <button
                type="button"
                data-remove=""
                disabled={stakes.length <= 1}
                title={stakes.length <= 1 ? v.deixePeloMenosUm : v.remover}
                aria-label={v.remover}
                className="px-0.5 disabled:opacity-30"
                onClick={() => update({ stakes: stakes.filter((s) => s !== value) })}
              >
                ×
              </button>
            </div>
          ),
        )}
        {editing === 'new' && editor('')}
        <button
          type="button"
          data-add=""
          disabled={full}
          title={full ? v.maximo(MAX_STAKES) : v.adicionar}
          aria-label={v.adicionar}
          className="rounded border border-dashed border-border px-2 py-0.5 disabled:opacity-30"
          onClick={() => setEditing('new')}
        >
          +
        </button>
      </div>
      <section className="flex flex-col gap-1 text-[0.85em] text-muted-foreground">
        <p>
          {v.primeiroValorAjuda1}
          <b>{v.primeiroValor}</b>
          {v.primeiroValorAjuda2}
        </p>
        <p>{v.cotasOuStake}</p>
      </section>
      <SettingSelect
        label={v.ondeValeOBotao}
        title={v.ondeValeOBotaoAjuda}
        value={layout.valorPorJanela ? 'janela' : 'todas'}
        choices={[
          { value: 'todas', label: v.valeEmTodas },
          { value: 'janela', label: v.valeNestaJanela },
        ]}
        onChange={(choice) => update({ valorPorJanela: choice === 'janela' })}
      />
    </div>
  );
}
