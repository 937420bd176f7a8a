import { useState } from 'react';
import { playAlertSound } from '@app/sounds';
import { useLadderSkin, ladderSkinCssVars } from '@app/theme';
import { useTexts } from '@app/texts';
import {
  CLASSIC_COLUMN_WIDTHS,
  columnById,
  columnTemplate,
  moveItem,
  moveItemTo,
  reverseForInvert,
  toggleHiddenColumn,
  useLadderLayout,
  visibleColumns,
  type CancelBeforeExit,
  type ColumnId,
} from '../layout';
import { DefaultsButton, SectionHeading, SettingSelect, SettingToggle } from './controls';
import { LadderPreview, PREVIEW_ROWS } from './previews';

/** The alert times offered, in seconds; 0 is off. */
const ALERT_CHOICES = [0, 15, 30, 60, 120];

function EyeIcon({ open }: { open: boolean }) {
  return (
    <svg viewBox="0 0 12 12" width="11" height="11" fill="none" stroke="currentColor" strokeWidth="1.2" aria-hidden="true">
      <path d="M1 6C2.5 3.5 4 2.5 6 2.5S9.5 3.5 11 6C9.5 8.5 8 9.5 6 9.5S2.5 8.5 1 6Z" />
      {open ? <circle cx="6" cy="6" r="1.6" /> : <path d="M2 10L10 2" />}
    </svg>
  );
}

/** Columns, the grid's behaviour and its preview; every control writes the layout at once. */
export function LadderGridTab() {
  const texts = useTexts();
  const c = texts.ladderConfig;
  const g = c.grade;
  const { layout, update, reset } = useLadderLayout();
  const { skin } = useLadderSkin();
  const [dragged, setDragged] = useState<ColumnId | null>(null);
  const order = layout.order;

  const alertChoices = ALERT_CHOICES.includes(layout.avisoPlantadaSeg)
    ? ALERT_CHOICES
    : [...ALERT_CHOICES, layout.avisoPlantadaSeg].sort((a, b) => a - b);

  const cols = visibleColumns(layout);
  return (
    <div className="flex flex-col gap-4" data-tab-body="grid">
      <section className="flex flex-col gap-2">
        <SectionHeading right={<DefaultsButton label={c.padrao} title={g.voltarPadrao} onClick={reset} />}>
          {g.colunas}
        </SectionHeading>
        <div className="flex flex-wrap gap-1.5">
          {order.map((id, i) => {
            const col = columnById(id);
            const hidden = layout.hidden.includes(id);
            return (
              <div
                key={id}
                data-chip={id}
                data-hidden={hidden ? '1' : undefined}
                draggable
                title={texts.colunas[id].desc}
                className="flex items-center gap-0.5 rounded px-1 py-0.5 text-[0.85em] font-semibold"
                style={{
                  background: col.chip.bg,
                  color: col.chip.ink,
                  opacity: hidden ? 0.4 : 1,
                  outline: dragged === id ? '2px solid #f59e0b' : undefined,
                  outlineOffset: 1,
                }}
                onDragStart={(e) => {
                  setDragged(id);
                  e.dataTransfer.effectAllowed = 'move';
                  e.dataTransfer.setData('text/plain', id);
                }}
                onDragEnd={() => setDragged(null)}
                onDragOver={(e) => {
                  if (dragged) e.preventDefault();
                }}
                onDrop={(e) => {
                  e.preventDefault();
                  if (dragged && dragged !== id) update({ order: moveItemTo(order, dragged, id) });
                  setDragged(null);
                }}
              >
                <button
                  type="button"
                  data-move="left"
                  title={g.moverEsquerda}
                  aria-label={g.moverEsquerda}
                  disabled={i === 0}
                  className="px-0.5 disabled:opacity-30"
                  onClick={() => update({ order: moveItem(order, id, -1) })}
                >
                  ‹
                </button>
                <span>{texts.colunas[id].chip}</span>
                {!col.fixed && (
                  <button
                    type="button"
                    data-eye=""
                    title={hidden ? g.mostrarColuna : g.esconderColuna}
                    aria-label={hidden ? g.mostrarColuna : g.esconderColuna}
                    className="px-0.5"
                    onClick={() => update({ hidden: toggleHiddenColumn(layout.hidden, id) })}
                  >
                    <EyeIcon open={!hidden} />
                  </button>
                )}
                <button
                  type="button"
                  data-move="right"
                  title={g.moverDireita}
                  aria-label={g.moverDireita}
                  disabled={i === order.length - 1}
                  className="px-0.5 disabled:opacity-30"
                  onClick={() => update({ order: moveItem(order, id, 1) })}
                >
                  ›
                </button>
              </div>
            );
          })}
        </div>
      </section>

      <section className="grid grid-cols-1 gap-3 sm:grid-cols-2" data-selects="">
        <SettingSelect
          label={g.sentidoOdds}
          title={g.sentidoOddsAjuda}
          value={layout.invertOdds ? 'menor' : 'maior'}
          choices={[
            { value: 'maior', label: g.oddMaiorTopo },
            { value: 'menor', label: g.oddMenorTopo },
          ]}
          onChange={(v) => update({ invertOdds: v === 'menor' })}
        />
        <SettingSelect
          label={g.leituraLiquidez}
          title={g.leituraLiquidezAjuda}
          value={layout.swapDepth ? 'casa' : 'fila'}
          choices={[
            { value: 'fila', label: g.filaDoLado },
            { value: 'casa', label: g.casaNaHora },
          ]}
          onChange={(v) => update({ swapDepth: v === 'casa' })}
        />
        <SettingSelect
          label={g.tickFino}
          title={g.tickFinoAjuda}
          value={layout.groupTicks ? 'centavo' : 'tick'}
          choices={[
            { value: 'centavo', label: g.agruparCentavo },
            { value: 'tick', label: g.umaLinhaPorTick },
          ]}
          onChange={(v) => update({ groupTicks: v === 'centavo' })}
        />
        <SettingSelect
          label={g.menuMercados}
          title={g.menuMercadosAjuda}
          value={layout.menuSoFavoritos ? 'favoritos' : 'tudo'}
          choices={[
            { value: 'tudo', label: g.menuTudo },
            { value: 'favoritos', label: g.menuFavoritos },
          ]}
          onChange={(v) => update({ menuSoFavoritos: v === 'favoritos' })}
        />
        <SettingSelect
          label={g.avisoPlantada}
          title={g.avisoPlantadaAjuda}
          value={String(layout.avisoPlantadaSeg)}
          choices={alertChoices.map((n) => ({ value: String(n), label: n === 0 ? g.avisoPlantadaOff : g.avisoPlantadaSeg(n) }))}
          onChange={(v) => {
            const seconds = Number(v);
            update({ avisoPlantadaSeg: seconds });
            if (seconds > 0 && layout.sound) playAlertSound();
          }}
        />
        <SettingSelect
          label={g.cancelarAntesDeSair}
          title={g.cancelarAntesDeSairAjuda}
          value={layout.cancelarAntesDeSair}
          choices={[
            { value: 'nada', label: g.cancelarNada },
            { value: 'vendas', label: g.cancelarVendas },
            { value: 'todas', label: g.cancelarTodas },
          ]}
          onChange={(v) => update({ cancelarAntesDeSair: v as CancelBeforeExit })}
        />
      </section>

      <section className="flex flex-col gap-1.5" data-toggles="">
        <SettingToggle
          icon="%"
          label={g.descontarTaxa}
          title={g.descontarTaxaAjuda}
          value={layout.showFees}
          onChange={(showFees) => update({ showFees })}
        />
        <SettingToggle
          icon="⇄"
          label={g.juntarAutomatico}
          title={g.juntarAutomaticoAjuda}
          value={layout.juntarAutomatico}
          onChange={(juntarAutomatico) => update({ juntarAutomatico })}
        />
        <SettingToggle
          icon="▭"
          label={g.mostrarAvisos}
          title={g.mostrarAvisosAjuda}
          value={layout.statusBar}
          onChange={(statusBar) => update({ statusBar })}
        />
        <h4 className="mt-2 text-[0.85em] font-semibold">{g.titulosComNumero}</h4>
        <SettingToggle
          icon="#"
          label={g.tituloUltimaOdd}
          title={g.tituloUltimaOddAjuda}
          value={layout.tituloUltimaOdd}
          onChange={(tituloUltimaOdd) => update({ tituloUltimaOdd })}
        />
        <SettingToggle
          icon="#"
          label={g.tituloVolumeTotal}
          title={g.tituloVolumeTotalAjuda}
          value={layout.tituloVolumeTotal}
          onChange={(tituloVolumeTotal) => update({ tituloVolumeTotal })}
        />
        <SettingToggle
          icon="#"
          label={g.tituloPesoDinheiro}
          title={g.tituloPesoDinheiroAjuda}
          value={layout.tituloPesoDinheiro}
          onChange={(tituloPesoDinheiro) => update({ tituloPesoDinheiro })}
        />
      </section>

      <section className="flex flex-col gap-2">
        <h4 className="font-semibold">{c.preview}</h4>
        <div className="classic" style={{ maxWidth: 280, ...ladderSkinCssVars(skin) }} data-grid-preview="">
          <div className="gt-window">
            <LadderPreview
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
          </div>
        </div>
      </section>
    </div>
  );
}
