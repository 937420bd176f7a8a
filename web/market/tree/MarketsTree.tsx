/** The markets page's view: sport › league › game › market › selection, with toolbar, panels and header. */
import { useMemo, useRef, useState } from 'react';
import logoUrl from './velatrixLogo.svg';
import { ClassicWindow } from '@app/ClassicWindow';
import { currentLocale, useTexts } from '@app/texts';
import { gamesWithFavoriteMarkets, isFavoriteIn, normalizeMarketFavorites, useMarketFavorites } from '../favorites';
import { marketsSkinCssVars, useMarketsSkin } from '../skin';
import type { MarketsViewProps } from '../page/viewProps';
import { buildTree, type LeagueNode, type SportNode, type TreeFavorites } from './buildTree';
import { MarketsHeader } from './MarketsHeader';
import { MarketsToolbar } from './MarketsToolbar';
import { OrdersPanel, PositionsPanel } from './panels';
import { GameRow, LeagueRow, type RowContext } from './rows';
import { useMarketsSort } from './sortPref';

/** Games open by themselves during a search when the tree holds at most this many. */
export const AUTO_OPEN_GAMES = 40;

export function MarketsTree(props: MarketsViewProps) {
  const texts = useTexts();
  const t = texts.mercados;
  const { sort, setMode } = useMarketsSort();
  const [showPositions, setShowPositions] = useState(false);
  const [showOrders, setShowOrders] = useState(false);
  const [onlyFavorites, setOnlyFavorites] = useState(false);
  const [openGroups, setOpenGroups] = useState<ReadonlyMap<string, string>>(new Map());
  const fav = useMarketFavorites();
  const { skin } = useMarketsSkin();
  // The view hands a fresh favourites record on every render; the tree is rebuilt only when its content changes.
  const favKey = JSON.stringify(fav.favorites);
  const treeFavorites = useMemo<TreeFavorites>(() => {
    const f = normalizeMarketFavorites(JSON.parse(favKey));
    const withMarkets = gamesWithFavoriteMarkets(f);
    return {
      gameStarred: (k) => isFavoriteIn(f, 'game', k),
      leagueStarred: (c) => isFavoriteIn(f, 'league', c),
      hasFavoriteMarket: (g) => withMarkets.has(g.key),
    };
  }, [favKey]);
  const ctx: RowContext = { props, texts, fav, onlyFavorites };
  const lastCategory = useRef(props.category);
  if (lastCategory.current !== props.category) {
    lastCategory.current = props.category;
    if (openGroups.size) setOpenGroups(new Map());
  }
  const locale = currentLocale();
  const tree = useMemo(
    () =>
      buildTree({
        events: props.events,
        sort,
        onlyFavorites,
        favorites: treeFavorites,
        sportsMode: props.category === 'sports',
        locale,
        otherLeagueName: t.outrosMercados,
        sportLabel: (id) => texts.esportes[id],
        getLeague: props.getLeague,
        getSportType: props.getSportType,
      }),
    [
      props.events,
      sort,
      onlyFavorites,
      treeFavorites,
      props.category,
      locale,
      t.outrosMercados,
      texts.esportes,
      props.getLeague,
      props.getSportType,
    ],
  );
  const searching = props.search.trim().length >= 2;
  const handOpened = openGroups.size > 0;
  const toggle = (key: string, label: string) => {
    const next = new Map(openGroups);
    if (next.has(key)) next.delete(key);
    else next.set(key, label);
    setOpenGroups(next);
  };
  const narrowed = searching && handOpened;
  const sports = tree.sports ? (narrowed ? tree.sports.filter((s) => openGroups.has(s.key)) : tree.sports) : null;
  const leagues = narrowed && !tree.sports ? tree.leagues.filter((l) => openGroups.has(l.key)) : tree.leagues;
  const shownGames = sports
    ? sports.reduce((n, s) => n + s.games, 0)
    : leagues.reduce((n, l) => n + l.games.length, 0) + (narrowed ? 0 : tree.looseGames.length);
  const autoOpen = searching && shownGames <= AUTO_OPEN_GAMES;
  const scopeLabel = props.categories.find((c) => c.id === props.category)?.label ?? '';
  const groupNames = [...openGroups.values()];
  const namedGroups = groupNames.length <= 2 ? groupNames.join(' · ') : `${groupNames.length} grupos`;
  const leagueOpen = (l: LeagueNode) => searching || openGroups.has(l.key);
  const leagueRow = (l: LeagueNode) => (
    <LeagueRow key={l.key} league={l} open={leagueOpen(l)} toggle={() => toggle(l.key, l.name)} ctx={ctx} autoOpen={autoOpen} />
  );
  const sportRow = (s: SportNode) => (
    <div key={s.key}>
      <div
        role="button"
        tabIndex={0}
        data-testid="sport"
        data-key={s.key}
        className="mk-node-sport flex cursor-pointer items-center gap-2 px-1 py-1 text-sm font-bold"
        onClick={() => toggle(s.key, s.label)}
      >
        <span className="flex-1">{s.label}</span>
        <span className="text-xs">{t.ligasContagem(s.leagues.length, s.games)}</span>
      </div>
      {(openGroups.has(s.key) || (searching && !handOpened)) && s.leagues.map(leagueRow)}
    </div>
  );

  return (
    <div
      className="mk-scope flex h-screen flex-col"
      style={{ ...marketsSkinCssVars(skin), background: 'var(--mk-papel)', color: 'var(--mk-texto)' }}
    >
      <ClassicWindow
        title={t.titulo}
        icon="🗂️"
        right={
          <MarketsHeader
            openOrders={props.openOrders.length}
            walletBalance={props.walletBalance}
            navigate={props.navigate}
            handleLogout={props.handleLogout}
          />
        }
        className="flex min-h-0 flex-1 flex-col"
        bodyClassName="flex min-h-0 flex-1 flex-col"
      >
        <MarketsToolbar
          props={props}
          sort={sort}
          setMode={setMode}
          onCategory={(c) => {
            setOpenGroups(new Map());
            props.setCategory(c);
          }}
          onlyFavorites={onlyFavorites}
          setOnlyFavorites={setOnlyFavorites}
          showPositions={showPositions}
          setShowPositions={setShowPositions}
          showOrders={showOrders}
          setShowOrders={setShowOrders}
        />
        {showPositions && <PositionsPanel props={props} texts={texts} />}
        {showOrders && <OrdersPanel props={props} texts={texts} />}
        <div className="relative flex min-h-0 flex-1 flex-col">
          <img
            data-testid="markets-logo"
            src={logoUrl}
            alt=""
            aria-hidden="true"
            className="pointer-events-none absolute inset-0 m-auto select-none"
            style={{ opacity: 0.1, maxWidth: '60%', maxHeight: '60%' }}
          />
          <div data-testid="markets-body" className="relative min-h-0 flex-1 overflow-auto">
            {props.carregandoMais && !props.loading && <div className="px-2 py-1 text-xs">{t.chegandoMais}</div>}
            {narrowed && (
              <div className="flex items-center gap-2 px-2 py-1 text-xs">
                {t.buscandoEm} {namedGroups}
                <button
                  type="button"
                  className="underline"
                  title={t.fecharGrupos(scopeLabel || 'toda a lista')}
                  onClick={() => setOpenGroups(new Map())}
                >
                  {t.buscarEm(scopeLabel || 'toda a lista')}
                </button>
              </div>
            )}
            {props.loading ? (
              <div className="p-4 text-sm">{t.carregando}</div>
            ) : shownGames === 0 ? (
              <div data-testid="empty" className="p-4 text-sm">
                {onlyFavorites ? (
                  fav.hasAny ? (
                    <>
                      <b>{t.semFavoritosNestaLista}</b>
                      <div>{t.semFavoritosNestaListaDetalhe}</div>
                    </>
                  ) : fav.hasTypes ? (
                    <>
                      <b>{t.soTiposMarcados}</b>
                      <div>{t.soTiposMarcadosDetalhe}</div>
                    </>
                  ) : (
                    <>
                      <b>{t.nenhumFavoritoAinda}</b>
                      <div>
                        {t.nenhumFavoritoAindaDetalhe1} <span style={{ color: 'var(--mk-favorito)' }}>★</span>{' '}
                        {t.nenhumFavoritoAindaDetalhe2}
                      </div>
                    </>
                  )
                ) : narrowed && tree.total > 0 ? (
                  <>
                    {t.nadaEncontradoEm(namedGroups)} {t.masHa(tree.total)}
                  </>
                ) : (
                  t.nadaEncontrado
                )}
              </div>
            ) : (
              <>
                {sports ? sports.map(sportRow) : leagues.map(leagueRow)}
                {!sports &&
                  !narrowed &&
                  tree.looseGames.map((g) => <GameRow key={g.key} game={g} ctx={ctx} autoOpen={autoOpen} />)}
              </>
            )}
          </div>
        </div>
        <div className="flex justify-between border-t px-2 py-0.5 text-xs" style={{ background: 'var(--mk-barra)' }}>
          <span data-testid="user-label">{props.userEmail}</span>
          <span>{t.jogosContagem(shownGames)}</span>
        </div>
      </ClassicWindow>
    </div>
  );
}
