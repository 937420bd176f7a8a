/** Three views of the language choice; each press stores the language for every window. */
import { cn } from '@app/ui/cn';
import { LANGUAGES, useLang } from './lang';
import { useTexts } from './current';

/** Small title-bar buttons ("PT", "EN") for the markets window's header. */
export function LanguageChips({ className }: { className?: string }) {
  const { lang, setLang } = useLang();
  const t = useTexts();
  return (
    <div className={cn('flex items-center gap-px', className)} role="group" title={t.idioma.trocar}>
      {LANGUAGES.map((l) => (
        <button
          key={l.id}
          type="button"
          className={cn('classic-winbtn !w-auto px-1 text-[10px] font-bold', l.id === lang ? 'opacity-100' : 'opacity-45')}
          title={l.title}
          aria-pressed={l.id === lang}
          onClick={() => setLang(l.id)}
        >
          {l.label}
        </button>
      ))}
    </div>
  );
}

function GlobeIcon() {
  return (
    <svg viewBox="0 0 16 16" width="14" height="14" fill="none" stroke="currentColor" strokeWidth="1.3" aria-hidden="true">
      <circle cx="8" cy="8" r="6.25" />
      <path d="M1.75 8h12.5M8 1.75c1.8 1.7 2.7 3.8 2.7 6.25S9.8 12.55 8 14.25C6.2 12.55 5.3 10.45 5.3 8S6.2 3.45 8 1.75z" />
    </svg>
  );
}

/** A globe and a two-way segmented control, for the corner of the wallet card. */
export function LanguageSwitch({ className }: { className?: string }) {
  const { lang, setLang } = useLang();
  const t = useTexts();
  return (
    <div className={cn('flex items-center gap-1.5 text-muted-foreground', className)} title={t.idioma.trocar}>
      <GlobeIcon />
      <div role="group" aria-label={t.idioma.titulo} className="flex overflow-hidden rounded-md border border-input">
        {LANGUAGES.map((l) => (
          <button
            key={l.id}
            type="button"
            title={l.title}
            aria-pressed={l.id === lang}
            onClick={() => setLang(l.id)}
            className={cn(
              'px-2 py-0.5 text-xs font-medium transition-colors',
              l.id === lang ? 'bg-primary text-primary-foreground' : 'bg-background text-foreground hover:bg-accent',
            )}
          >
            {l.label}
          </button>
        ))}
      </div>
    </div>
  );
}

/** The language section at the top of the settings page's appearance tab. */
export function LanguageSection({ className }: { className?: string }) {
  const { lang, setLang } = useLang();
  const t = useTexts();
  return (
    <section className={cn('flex flex-col gap-2', className)}>
      <h3 className="text-sm font-semibold">{t.idioma.titulo}</h3>
      <p className="text-xs text-muted-foreground">{t.idioma.desc}</p>
      <div className="grid grid-cols-2 gap-2">
        {LANGUAGES.map((l) => (
          <button
            key={l.id}
            type="button"
            title={l.title}
            aria-pressed={l.id === lang}
            onClick={() => setLang(l.id)}
            className={cn(
              'flex flex-col items-start gap-0.5 rounded-md border bg-card p-3 text-left transition-colors hover:bg-accent',
              l.id === lang ? 'border-primary ring-1 ring-primary' : 'border-border',
            )}
          >
            <span className="text-sm font-medium">{l.title}</span>
            <span className="font-mono text-xs text-muted-foreground">{l.label}</span>
          </button>
        ))}
      </div>
    </section>
  );
}
