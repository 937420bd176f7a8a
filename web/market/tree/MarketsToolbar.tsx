/** The markets window's toolbar: categories, favourites, search, order, time filter, the panels' switches and reload. */
import { useTexts } from '@app/texts';
import type { Category } from '../page/filters';
import type { MarketsFilterView, MarketsListView, MarketsOrdersView, MarketsPositionsView } from '../page/viewProps';
import type { SortMode } from './buildTree';

const pressed = (on: boolean) =>
  on ? { background: 'var(--mk-azul)', color: 'var(--mk-sobre-azul)', fontWeight: 700 } : undefined;

export interface MarketsToolbarProps {
  props: MarketsFilterView &
    Pick<MarketsListView, 'loading' | 'reloadEvents'> &
    Pick<MarketsOrdersView, 'fetchOpenOrders'> &
    Pick<MarketsPositionsView, 'fetchPositions'>;
  sort: SortMode;
  setMode: (mode: SortMode) => void;
  /** A category's click; the tree closes its open groups first. */
  onCategory: (c: Category) => void;
  onlyFavorites: boolean;
  setOnlyFavorites: (on: boolean) => void;
  showPositions: boolean;
  setShowPositions: (on: boolean) => void;
  showOrders: boolean;
  setShowOrders: (on: boolean) => void;
}

export function MarketsToolbar({
  props,
  sort,
  setMode,
  onCategory,
  onlyFavorites,
  setOnlyFavorites,
  showPositions,
  setShowPositions,
  showOrders,
  setShowOrders,
}: MarketsToolbarProps) {
  const texts = useTexts();
  const t = texts.mercados;
  return (
    <div className="flex flex-wrap items-center gap-1 border-b px-2 py-1 text-xs" style={{ background: 'var(--mk-barra)' }}>
      {props.categories.map((c) => (
        <button
          key={c.id}
          type="button"
          aria-pressed={c.id === props.category}
          className={`rounded px-2 py-0.5 ${c.id === props.category ? 'font-bold text-white' : ''}`}
          style={c.id === props.category ? { background: 'var(--mk-azul)' } : undefined}
          onClick={() => onCategory(c.id)}
        >
          {c.label}
        </button>
      ))}
      <button
        type="button"
        aria-pressed={onlyFavorites}
        title={onlyFavorites ? t.favoritosLigado : t.favoritosDesligado}
        style={onlyFavorites ? { color: 'var(--mk-favorito)', fontWeight: 700 } : undefined}
        onClick={() => setOnlyFavorites(!onlyFavorites)}
      >
        ★ {t.favoritos}
      </button>
      <input
        className="mx-1 flex-1 rounded border px-2 py-0.5"
        placeholder={t.buscar}
        value={props.search}
        onChange={(e) => props.setSearch(e.target.value)}
      />
      <select data-testid="sort-select" title={t.ordemDaLista} value={sort} onChange={(e) => setMode(e.target.value as SortMode)}>
        <option value="padrao" title={texts.ordenacao.padrao.desc}>
          {texts.ordenacao.padrao.label}
        </option>
        <option value="alfabetica" title={texts.ordenacao.alfabetica.desc}>
          {texts.ordenacao.alfabetica.label}
        </option>
      </select>
      <select
        data-testid="time-select"
        value={props.statusFilter}
        onChange={(e) => props.setStatusFilter(e.target.value as typeof props.statusFilter)}
      >
        {props.statusGroups.map((g) =>
          g.label === null ? (
            g.choices.map((c) => (
              <option key={c.id} value={c.id}>
                {c.label}
              </option>
            ))
          ) : (
            <optgroup key={g.label} label={g.label}>
              {g.choices.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.label}
                </option>
              ))}
            </optgroup>
          ),
        )}
      </select>
      <button
        type="button"
        className="rounded px-2 py-0.5"
        style={pressed(showPositions)}
        aria-pressed={showPositions}
        onClick={() => {
          if (!showPositions) void props.fetchPositions();
          setShowPositions(!showPositions);
        }}
      >
        {t.posicoes}
      </button>
      <button
        type="button"
        className="rounded px-2 py-0.5"
        style={pressed(showOrders)}
        aria-pressed={showOrders}
        onClick={() => {
          if (!showOrders) void props.fetchOpenOrders();
          setShowOrders(!showOrders);
        }}
      >
        {t.ordens}
      </button>
      <button type="button" title={t.atualizarLista} disabled={props.loading} onClick={() => void props.reloadEvents()}>
        <span className={props.loading ? 'inline-block animate-spin' : ''}>↻</span> {t.atualizar}
      </button>
    </div>
  );
}
