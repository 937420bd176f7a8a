/** What a market's star marks: that market of that game, or its type in every game. */
import { useTexts } from '@app/texts';
import { cn } from '@app/ui/cn';
import { useMarketFavorites, type FavoriteScope } from '../favorites';

export function FavoriteScopePicker() {
  const t = useTexts().mercados;
  const { escopo, setEscopo } = useMarketFavorites();
  const choices: { id: FavoriteScope; label: string; help: string }[] = [
    { id: 'jogo', label: t.escopoSoNesteJogo, help: t.escopoSoNesteJogoAjuda },
    { id: 'tipo', label: t.escopoEmTodosOsJogos, help: t.escopoEmTodosOsJogosAjuda },
  ];
  return (
    <section className="flex flex-col gap-2 text-sm" data-testid="favorite-scope-picker">
      <h3 className="flex items-center gap-1.5 text-base font-semibold">
        <span className="text-amber-500" aria-hidden="true">
          ★
        </span>
        {t.escopoDaEstrela}
      </h3>
      <p className="text-xs text-muted-foreground">{t.escopoDaEstrelaAjuda}</p>
      <div className="flex flex-col gap-1.5" role="radiogroup" aria-label={t.escopoDaEstrela}>
        {choices.map((c) => {
          const on = escopo === c.id;
          return (
            <button
              key={c.id}
              type="button"
              role="radio"
              aria-checked={on}
              onClick={() => setEscopo(c.id)}
              className={cn(
                'flex items-start gap-2 rounded border px-2 py-1.5 text-left',
                on ? 'border-primary bg-primary/10' : 'border-input hover:bg-accent',
              )}
            >
              <span className={cn('w-3 font-bold', on ? 'text-primary' : 'text-transparent')} aria-hidden="true">
                ✓
              </span>
              <span>
                <span className="block font-medium">{c.label}</span>
                <span className="block text-xs text-muted-foreground">{c.help}</span>
              </span>
            </button>
          );
        })}
      </div>
    </section>
  );
}
