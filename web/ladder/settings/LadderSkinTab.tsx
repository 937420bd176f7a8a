import {
  ladderColorGroups,
  ladderColorSlot,
  ladderColorSlots,
  ladderFontStack,
  ladderFontStacks,
  ladderPalettes,
  ladderSkinCssVars,
  useLadderSkin,
  type LadderColors,
} from '@app/theme';
import { useTexts } from '@app/texts';
import { cn } from '@app/ui/cn';
import { CLASSIC_COLUMN_WIDTHS, columnTemplate, reverseForInvert, useLadderLayout, visibleColumns } from '../layout';
import { DefaultsButton, SectionHeading, SettingSlider } from './controls';
import { LadderSkinPreview, PREVIEW_ROWS } from './previews';

/** The slots a palette's strip shows. */
const STRIP_SLOTS = ['paper', 'back', 'lay', 'ltp', 'profit', 'loss'] as const;

/** Same slots, same values: a palette is marked only on an exact match. */
function sameColors(a: LadderColors, b: LadderColors): boolean {
  const ka = Object.keys(a) as (keyof LadderColors)[];
  const kb = Object.keys(b);
  return ka.length === kb.length && ka.every((k) => Object.hasOwn(b, k) && a[k] === b[k]);
}

/** A colour input takes only "#rrggbb". */
const sixDigits = (color: string) => (color.length === 4 ? `#${[...color.slice(1)].map((ch) => ch + ch).join('')}` : color);

/** The odd boost as the slider shows it. */
function boostText(boost: number, same: string): string {
  if (boost === 0) return same;
  return boost > 0 ? `+${boost}px` : `${boost}px`;
}

/** Font, sizes and colours of the ladder; every control writes the skin at once. */
export function LadderSkinTab() {
  const texts = useTexts();
  const c = texts.ladderConfig;
  const s = c.skin;
  const a = texts.aparencia;
  const { skin, update, reset } = useLadderSkin();
  const { layout } = useLadderLayout();
  const colorOf = (id: (typeof ladderColorSlots)[number]['id']) => sixDigits(skin.colors[id] ?? ladderColorSlot(id).base);
  const cols = visibleColumns(layout);

  return (
    <div className="flex flex-col gap-4" data-tab-body="skin">
      <section className="flex flex-col gap-1">
        <SectionHeading right={<DefaultsButton label={c.padrao} title={s.voltarFabrica} onClick={reset} />}>
          {s.titulo}
        </SectionHeading>
        <p className="text-[0.85em] text-muted-foreground">
          {s.valePro}
          <b>{s.classic}</b>
          {s.valeProResto}
        </p>
      </section>

      <section className="flex flex-col gap-3">
        <SettingSlider
          label={s.fonte}
          shown={`${skin.fontSize}px`}
          hint={s.fonteAjuda}
          min={8}
          max={18}
          value={skin.fontSize}
          onChange={(fontSize) => update({ fontSize })}
        />
        <SettingSlider
          label={s.destaqueOdd}
          shown={boostText(skin.oddBoost, s.destaqueIgual)}
          hint={s.destaqueOddAjuda(Math.max(8, skin.fontSize + skin.oddBoost))}
          min={-2}
          max={8}
          value={skin.oddBoost}
          onChange={(oddBoost) => update({ oddBoost })}
        />
        <SettingSlider
          label={s.alturaLinha}
          shown={`${skin.rowHeight}px`}
          hint={s.alturaLinhaAjuda}
          min={12}
          max={40}
          value={skin.rowHeight}
          onChange={(rowHeight) => update({ rowHeight })}
        />
      </section>

      <section className="flex flex-col gap-1.5">
        <h4 className="font-semibold">{s.fonteJanela}</h4>
        <p className="text-[0.85em] text-muted-foreground">{s.fonteJanelaAjuda}</p>
        <div className="grid grid-cols-2 gap-1.5">
          {ladderFontStacks.map((f) => {
            const label = a.fontes[f.id].label;
            const on = skin.fontFamily === f.id;
            return (
              <button
                key={f.id}
                type="button"
                data-font={f.id}
                data-on={on ? '1' : undefined}
                title={`${label} — ${a.fontes[f.id].desc}`}
                className={cn(
                  'flex flex-col rounded border px-2 py-1 text-left',
                  on ? 'border-amber-500 bg-amber-50' : 'border-border',
                )}
                onClick={() => update({ fontFamily: f.id })}
              >
                <span className="text-[0.8em]">{label}</span>
                <span style={{ fontFamily: ladderFontStack(f.id) }}>1.85 · 2.08</span>
              </button>
            );
          })}
        </div>
      </section>

      <section className="flex flex-col gap-1.5">
        <h4 className="font-semibold">{s.paletas}</h4>
        <p className="text-[0.85em] text-muted-foreground">{s.paletasAjuda}</p>
        <div className="grid grid-cols-2 gap-1.5">
          {ladderPalettes.map((p) => {
            const on = sameColors(skin.colors, p.colors);
            return (
              <button
                key={p.id}
                type="button"
                data-palette={p.id}
                data-on={on ? '1' : undefined}
                className={cn(
                  'flex flex-col gap-1 rounded border px-2 py-1 text-left',
                  on ? 'border-amber-500 bg-amber-50' : 'border-border',
                )}
                onClick={() => update({ colors: { ...p.colors } })}
              >
                <span className="font-semibold">{a.paletas[p.id].label}</span>
                <span className="flex">
                  {STRIP_SLOTS.map((slot) => (
                    <span
                      key={slot}
                      className="h-3 w-4 border border-black/20"
                      style={{ background: p.colors[slot] ?? ladderColorSlot(slot).base }}
                    />
                  ))}
                </span>
                <span className="text-[0.8em] text-muted-foreground">{a.paletas[p.id].desc}</span>
              </button>
            );
          })}
        </div>
      </section>

      <section className="flex flex-col gap-1.5">
        <h4 className="font-semibold">{s.cores}</h4>
        <p className="text-[0.85em] text-muted-foreground">{s.coresAjuda}</p>
        {ladderColorGroups.map((group) => (
          <div key={group} className="flex flex-col gap-1" data-color-group={group}>
            <h5 className="text-[0.85em] font-semibold" title={a.grupos[group].desc}>
              {a.grupos[group].label}
            </h5>
            {ladderColorSlots
              .filter((slot) => slot.group === group)
              .map((slot) => {
                const set = skin.colors[slot.id] !== undefined;
                return (
                  <div key={slot.id} className="flex items-center gap-2" data-slot={slot.id}>
                    <input
                      type="color"
                      className="h-6 w-8 shrink-0"
                      value={colorOf(slot.id)}
                      aria-label={a.cores[slot.id].label}
                      onChange={(e) => update({ colors: { ...skin.colors, [slot.id]: e.target.value } })}
                    />
                    <span className="min-w-0 flex-1">
                      <span className="block">{a.cores[slot.id].label}</span>
                      <span className="block text-[0.8em] text-muted-foreground">{a.cores[slot.id].desc}</span>
                    </span>
                    <button
                      type="button"
                      data-reset-slot=""
                      disabled={!set}
                      title={set ? s.voltarCorFabrica : s.jaEstaNaFabrica}
                      aria-label={set ? s.voltarCorFabrica : s.jaEstaNaFabrica}
                      className="px-1 disabled:opacity-30"
                      onClick={() => {
                        const colors = { ...skin.colors };
                        delete colors[slot.id];
                        update({ colors });
                      }}
                    >
                      ↺
                    </button>
                  </div>
                );
              })}
          </div>
        ))}
      </section>

      <section className="flex flex-col gap-2">
        <h4 className="font-semibold">{c.preview}</h4>
        <LadderSkinPreview
          vars={ladderSkinCssVars(skin)}
          cols={cols}
          grid={columnTemplate(cols, CLASSIC_COLUMN_WIDTHS)}
          rowHeight={skin.rowHeight}
          rows={reverseForInvert(PREVIEW_ROWS, layout.invertOdds)}
          swap={layout.swapDepth}
          titulos={{
            ultimaOdd: layout.tituloUltimaOdd,
            volumeTotal: layout.tituloVolumeTotal,
            pesoDinheiro: layout.tituloPesoDinheiro,
          }}
        />
      </section>
    </div>
  );
}
