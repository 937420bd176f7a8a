/** The settings view of the markets colours: palettes, a live preview and one picker per slot. */
import { useTexts } from '@app/texts';
import { cn } from '@app/ui/cn';
import { MarketsSkinPreview } from './MarketsSkinPreview';
import { useMarketsSkin } from './skin';
import { marketsColor, marketsColorGroups, marketsColorSlots, marketsPalettes, sameColors } from './tables';
import type { MarketsColorSlotId } from '@app/texts/marketIds';

const SWATCH_SLOTS: readonly MarketsColorSlotId[] = ['papel', 'azul', 'liga', 'odd', 'aoVivo', 'lucro'];

const heading = 'mb-1 text-xs font-semibold uppercase tracking-wide text-muted-foreground';
const smallButton =
  'rounded border border-input bg-background px-2 py-0.5 text-xs hover:bg-accent disabled:opacity-40 disabled:hover:bg-background';

export function MarketsSkinEditor() {
  const t = useTexts();
  const cfg = t.config.coresMercados;
  const names = t.mercadosCores;
  const { skin, update, reset } = useMarketsSkin();
  const setColor = (id: MarketsColorSlotId, color: string | undefined) => {
    const colors = { ...skin.colors };
    if (color === undefined) delete colors[id];
    else colors[id] = color;
    update({ colors });
  };

  return (
    <section className="flex flex-col gap-4 text-sm" data-testid="markets-skin-editor">
      <header className="flex items-start justify-between gap-3">
        <div>
          <h3 className="text-base font-semibold">{cfg.titulo}</h3>
          <p className="text-xs text-muted-foreground">
            {t.config.carteira.coresValemSoAqui1}
            <b>{cfg.ladder}</b>
            {t.config.carteira.coresValemSoAqui2}
          </p>
        </div>
        <button type="button" className={smallButton} title={cfg.voltarFabrica} onClick={reset}>
          {t.ladderConfig.padrao}
        </button>
      </header>

      <div>
        <h4 className={heading} title={t.ladderConfig.skin.paletasAjuda}>
          {cfg.paletas}
        </h4>
        <div className="grid grid-cols-2 gap-2">
          {marketsPalettes.map((p) => {
            const active = sameColors(skin.colors, p.colors);
            return (
              <button
                key={p.id}
                type="button"
                aria-pressed={active}
                title={names.paletas[p.id].desc}
                onClick={() => update({ colors: { ...p.colors } })}
                className={cn(
                  'flex flex-col gap-1 rounded border px-2 py-1 text-left',
                  active ? 'border-primary ring-1 ring-primary' : 'border-input hover:bg-accent',
                )}
              >
                <span className="flex items-center justify-between text-xs font-medium">
                  {names.paletas[p.id].label}
                  {active && <span aria-hidden="true">✓</span>}
                </span>
                <span className="text-[10px] text-muted-foreground">{names.paletas[p.id].desc}</span>
                <span className="flex gap-0.5">
                  {SWATCH_SLOTS.map((id) => (
                    <span
                      key={id}
                      className="h-3 w-5 rounded-sm border border-black/20"
                      style={{ background: marketsColor(p.colors, id) }}
                    />
                  ))}
                </span>
              </button>
            );
          })}
        </div>
      </div>

      <div>
        <h4 className={heading}>{cfg.preview}</h4>
        <MarketsSkinPreview skin={skin} />
      </div>

      <div>
        <h4 className={heading} title={cfg.corNaoMexida}>
          {cfg.cores}
        </h4>
        <div className="flex flex-col gap-3">
          {marketsColorGroups.map((g) => (
            <div key={g}>
              <div className="text-xs font-semibold" title={names.grupos[g].desc}>
                {names.grupos[g].label}
              </div>
              {marketsColorSlots
                .filter((s) => s.group === g)
                .map((s) => {
                  const overridden = skin.colors[s.id] !== undefined;
                  return (
                    <label key={s.id} className="flex items-center gap-2 py-0.5" data-slot={s.id}>
                      <input
                        type="color"
                        className="h-5 w-8 cursor-pointer border-0 bg-transparent p-0"
                        value={expand(marketsColor(skin.colors, s.id))}
                        onChange={(e) => setColor(s.id, e.target.value)}
                      />
                      <span className="flex-1" title={names.cores[s.id].desc}>
                        {names.cores[s.id].label}
                        <span className="ml-2 text-[10px] text-muted-foreground">{names.cores[s.id].desc}</span>
                      </span>
                      <button
                        type="button"
                        className={smallButton}
                        disabled={!overridden}
                        title={overridden ? t.ladderConfig.skin.voltarCorFabrica : t.ladderConfig.skin.jaEstaNaFabrica}
                        aria-label={overridden ? t.ladderConfig.skin.voltarCorFabrica : t.ladderConfig.skin.jaEstaNaFabrica}
                        onClick={(e) => {
                          e.preventDefault();
                          setColor(s.id, undefined);
                        }}
                      >
                        ↺
                      </button>
                    </label>
                  );
                })}
            </div>
          ))}
        </div>
      </div>
    </section>
  );
}

/** The colour input takes only six digits. */
function expand(color: string): string {
  return color.length === 4 ? `#${[...color.slice(1)].map((c) => c + c).join('')}` : color;
}
