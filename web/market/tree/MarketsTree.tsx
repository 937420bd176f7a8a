/** The markets page's view: sport › league › game › market › selection, with toolbar, panels and header. */
import { memo, useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import logoUrl from './velatrixLogo.svg';
import { useStore } from 'zustand';
import { createPrefStore } from '@app/prefs';
import { ClassicWindow } from '@app/ClassicWindow';
import { COMMUNITY_URL, SOCIAL_URL } from '@app/endpoints';
import { openExternalUrl } from '@app/external';
import { RegionBadge, exchangeInTrouble, exchangeTroubleHelp, useExchangeStatus, type ExchangeStatus } from '@app/health';
import { LanguageChips, currentLocale, useTexts, type Texts } from '@app/texts';
import { UpdateButton } from '@app/updates';
import {
  formatMoneyCompact,
  gameMoney,
  moneyTooltip,
  summaryMarketCount,
  summaryOnlyIds,
  type CatalogueEvent,
  type MarketItem,
  type Selection,
} from '../catalogue';
import { eventStartOf } from '../timeStatus';
import {
  favoriteMarketKey,
  gamesWithFavoriteMarkets,
  isFavoriteIn,
  normalizeMarketFavorites,
  useMarketFavorites,
  type FavoriteKind,
  type MarketFavoritesView,
} from '../favorites';
import { applyDarkSkins, isDarkMarketsSkin, marketsSkinCssVars, useMarketsSkin } from '../skin';
import type { MarketsViewProps } from '../page/viewProps';
import type { MarketsOrderRow } from '../page/controller';
import { livePriceStore, oddsText, shownPrice } from '../page/livePrices';
import { centsText, moneyText, percentText, positionLists, type PositionCard } from '../page/positions';
import { buildTree, type GameNode, type LeagueNode, type SortMode, type SportNode, type TreeFavorites } from './buildTree';

export const MARKETS_SORT_KEY = 'velatrix_markets_sort';

export const marketsSortStore = createPrefStore<{ mode: SortMode }>(MARKETS_SORT_KEY, { mode: 'alfabetica' }, (stored) => {
  const mode = stored && typeof stored === 'object' ? (stored as { mode?: unknown }).mode : undefined;
  return { mode: mode === 'padrao' ? 'padrao' : 'alfabetica' };
});

export function useMarketsSort(): { sort: SortMode; setMode: (mode: SortMode) => void } {
  const { value, update } = marketsSortStore.use();
  return { sort: value.mode, setMode: (mode) => update({ mode }) };
}

/** The light/dark switch's tooltips: the system's own words, in every language. */
export const DARK_SWITCH_TITLES = {
  light: 'Escurecer a lista e as ladders abertas',
  dark: 'Voltar ao claro — a lista e as ladders abertas juntas',
} as const;

const pressed = (on: boolean) =>
  on ? { background: 'var(--mk-azul)', color: 'var(--mk-sobre-azul)', fontWeight: 700 } : undefined;

/** Games open by themselves during a search when the tree holds at most this many. */
export const AUTO_OPEN_GAMES = 40;

const STATUS_COLORS = { ok: '#16a34a', instavel: '#d97706', fora: '#dc2626', desconhecido: '#9ca3af' } as const;

/** The exchange's state as a chip; a view of the status value. */
export function ExchangeStatusChip({ status }: { status: ExchangeStatus }) {
  const t = useTexts().corretora;
  const color = STATUS_COLORS[status.estado] ?? STATUS_COLORS.desconhecido;
  const trouble = exchangeInTrouble(status);
  const lines = [
    status.estado === 'instavel'
      ? t.instavel
      : status.estado === 'fora'
        ? t.fora
        : status.estado === 'ok'
          ? t.normal
          : t.desconhecido,
    ...exchangeTroubleHelp(status, t),
  ];
  return (
    <span
      data-testid="exchange-chip"
      data-estado={status.estado}
      title={lines.join('\n')}
      className="inline-flex items-center gap-1 rounded px-1.5 py-0.5 text-xs"
      style={trouble ? { background: color, color: '#fff', fontWeight: 700 } : undefined}
    >
      <span className="inline-block h-2 w-2 rounded-full" style={{ background: trouble ? '#fff' : color }} />
      {trouble ? (status.estado === 'instavel' ? t.instavel : t.fora) : 'Polymarket'}
    </span>
  );
}

function LiveChip() {
  return <ExchangeStatusChip status={useExchangeStatus()} />;
}

/** A star; its click never reaches the node it sits on. */
function Star({ on, title, onToggle }: { on: boolean; title: string; onToggle: () => void }) {
  return (
    <button
      type="button"
      className="mk-star px-0.5"
      aria-pressed={on}
      title={title}
      style={{ color: on ? 'var(--mk-favorito)' : 'var(--mk-estrela-off)' }}
      onClick={(e: MouseEvent) => {
        e.stopPropagation();
        onToggle();
      }}
    >
      {on ? '★' : '☆'}
    </button>
  );
}

/** What the tree's rows share: the page's props, the texts, the favourites and the only-favourites switch. */
interface RowContext {
  props: MarketsViewProps;
  texts: Texts;
  fav: MarketFavoritesView;
  onlyFavorites: boolean;
}

/** A market's favourite: its type in the scope "tipo", else the market in this game. */
function marketFavorite(fav: MarketFavoritesView, gameKey: string, item: MarketItem): { kind: FavoriteKind; id: string } {
  if (fav.escopo === 'tipo' && item.tipoId) return { kind: 'type', id: item.tipoId };
  return { kind: 'market', id: favoriteMarketKey(gameKey, item.key) };
}

function marketStarTitle(texts: Texts, kind: FavoriteKind, item: MarketItem, on: boolean): string {
  const t = texts.mercados;
  if (on) return t.tirarDosFavoritos;
  if (kind === 'market') return t.favoritarMercado;
  const side = (item.tipoId ?? '').split('|')[2];
  if (side === 'home') return t.favoritarTipoDoLado(t.mandante);
  if (side === 'away') return t.favoritarTipoDoLado(t.visitante);
  return t.favoritarTipo;
}

const SelectionButton = memo(function SelectionButton({
  selection,
  onOpen,
  title,
}: {
  selection: Selection;
  onOpen: () => void;
  title: string;
}) {
  const stored = useStore(livePriceStore, (s) => s.prices[selection.clobId]);
  const flash = useStore(livePriceStore, (s) => s.flashes[selection.clobId] ?? null);
  const odds = oddsText(shownPrice(stored, selection.price));
  const color = flash === 'green' ? 'var(--mk-lucro)' : flash === 'red' ? 'var(--mk-prejuizo)' : 'var(--mk-odd-ink)';
  const closed = selection.closed === true;
  return (
    <button
      type="button"
      className="mk-odd inline-flex items-center gap-1 rounded border px-1.5 py-0.5 text-xs disabled:cursor-not-allowed disabled:opacity-50"
      style={{ background: 'var(--mk-odd)', borderColor: 'var(--mk-odd-borda)' }}
      title={title}
      data-flash={flash ?? ''}
      disabled={closed}
      onClick={closed ? undefined : onOpen}
    >
      <span className="truncate" style={{ maxWidth: 140 }}>
        {selection.label}
      </span>
      <b style={{ color }}>{odds}</b>
    </button>
  );
});

function MarketRow({ event, item, gameKey, ctx }: { event: CatalogueEvent; item: MarketItem; gameKey: string; ctx: RowContext }) {
  const { props, texts, fav } = ctx;
  const star = marketFavorite(fav, gameKey, item);
  const on = fav.isFavorite(star.kind, star.id);
  const closed = item.selections.every((s) => s.closed === true);
  return (
    <div
      data-testid="market"
      data-closed={closed ? 'true' : undefined}
      className="flex flex-wrap items-center gap-1 border-b px-6 py-1"
      style={{ borderColor: 'var(--mk-filete)' }}
    >
      <Star on={on} title={marketStarTitle(texts, star.kind, item, on)} onToggle={() => fav.toggleFavorite(star.kind, star.id)} />
      <span className="mr-2 text-xs">{item.name}</span>
      <span className="mr-2 text-[10px]" style={{ color: 'var(--mk-texto-fraco)' }} title={moneyTooltip(item.dinheiro)}>
        {formatMoneyCompact(item.dinheiro.volume)}
      </span>
      {closed && (
        <span className="mr-2 text-[10px] font-semibold uppercase" style={{ color: 'var(--mk-texto-fraco)' }}>
          {texts.mercados.mercadoFechado}
        </span>
      )}
      {item.selections.map((s) => (
        <SelectionButton
          key={s.clobId || s.label}
          selection={s}
          title={s.closed ? texts.mercados.mercadoFechado : texts.mercados.abrirLadderDe(s.label)}
          onOpen={() => props.openSelection(event, item, s)}
        />
      ))}
    </div>
  );
}

function GameContent({ game, ctx }: { game: GameNode; ctx: RowContext }) {
  const { props, texts, fav } = ctx;
  const pending = summaryOnlyIds(game.group.events);
  const pendingKey = pending.join(',');
  const ask = props.completarEventos;
  useEffect(() => {
    if (pendingKey) ask(pendingKey.split(','));
  }, [pendingKey, ask]);
  const all = game.group.events.flatMap((e) =>
    props.getLogicals(e).map((item) => {
      const star = marketFavorite(fav, game.key, item);
      return { e, item, favorite: fav.isFavorite(star.kind, star.id) };
    }),
  );
  const favourites = all.filter((x) => x.favorite);
  const entries = ctx.onlyFavorites && favourites.length ? favourites : [...favourites, ...all.filter((x) => !x.favorite)];
  const failed = pending.some((id) => props.estadoDosResumos.get(id) === 'erro');
  return (
    <div>
      {entries.map(({ e, item }) => (
        <MarketRow key={`${String(e.id)}:${item.key}`} event={e} item={item} gameKey={game.key} ctx={ctx} />
      ))}
      {pending.length > 0 &&
        (failed ? (
          <div className="px-6 py-1 text-xs">
            {texts.mercados.mercadosNaoVieram}{' '}
            <button type="button" className="underline" onClick={() => ask(pending)}>
              {texts.mercados.tentarDeNovo}
            </button>
          </div>
        ) : (
          <div className="px-6 py-1 text-xs" style={{ color: 'var(--mk-texto-fraco)' }}>
            {texts.mercados.carregandoMercadosDoJogo(summaryMarketCount(game.group.events))}
          </div>
        ))}
      {entries.length === 0 && pending.length === 0 && <div className="px-6 py-1 text-xs">{texts.mercados.semMercados}</div>}
    </div>
  );
}

function GameRow({ game, ctx, autoOpen }: { game: GameNode; ctx: RowContext; autoOpen: boolean }) {
  const { props, texts, fav } = ctx;
  const [open, setOpen] = useState(false);
  const starred = fav.isFavorite('game', game.key);
  const shown = open || autoOpen;
  const main = game.group.main;
  const status = props.getTimeStatus(main);
  const start = eventStartOf(main);
  const money = gameMoney(game.group);
  return (
    <div data-testid="game" data-key={game.key}>
      <div
        role="button"
        tabIndex={0}
        className="flex cursor-pointer items-center gap-2 border-b px-4 py-1 text-sm"
        style={{ borderColor: 'var(--mk-filete)' }}
        onClick={() => setOpen(!shown)}
      >
        <Star
          on={starred}
          title={starred ? texts.mercados.tirarDosFavoritos : texts.mercados.favoritarJogo}
          onToggle={() => fav.toggleFavorite('game', game.key)}
        />
        {start && (
          <span className="text-xs" style={{ color: 'var(--mk-hora)' }}>
            {start.toLocaleTimeString(currentLocale(), { hour: '2-digit', minute: '2-digit' })}
          </span>
        )}
        <span className="flex-1 truncate">{main.title ?? ''}</span>
        {status?.live && <span style={{ color: 'var(--mk-ao-vivo)' }}>{texts.mercados.aoVivo}</span>}
        <span className="text-xs" title={moneyTooltip(money)}>
          {formatMoneyCompact(money.volume)}
        </span>
        {status && !status.live && <span className="text-xs">{status.text}</span>}
      </div>
      {shown && <GameContent game={game} ctx={ctx} />}
    </div>
  );
}

function LeagueRow(p: { league: LeagueNode; open: boolean; toggle: () => void; ctx: RowContext; autoOpen: boolean }) {
  const { league, ctx } = p;
  const { props, texts, fav } = ctx;
  const starred = league.code !== '__other__' && fav.isFavorite('league', league.code);
  return (
    <div>
      <div
        role="button"
        tabIndex={0}
        data-testid="league"
        data-key={league.key}
        className="mk-node flex cursor-pointer items-center gap-2 px-2 py-1 text-sm"
        onClick={p.toggle}
      >
        {league.code !== '__other__' && (
          <Star
            on={starred}
            title={starred ? texts.mercados.tirarDosFavoritos : texts.mercados.favoritarLiga}
            onToggle={() => fav.toggleFavorite('league', league.code)}
          />
        )}
        {league.image ? (
          <img src={league.image} alt="" className="h-4 w-4 rounded-full" />
        ) : (
          <span>{props.getSportEmoji(league.code === '__other__' ? null : league.code)}</span>
        )}
        <b className="flex-1">{league.name}</b>
        <span className="text-xs">{league.games.length}</span>
      </div>
      {p.open && league.games.map((g) => <GameRow key={g.key} game={g} ctx={ctx} autoOpen={p.autoOpen} />)}
    </div>
  );
}

function PositionsPanel({ props, texts }: { props: MarketsViewProps; texts: Texts }) {
  const lists = useMemo(() => positionLists(props.positions), [props.positions]);
  const [showSettled, setShowSettled] = useState(false);
  const row = (c: PositionCard, dim = false) => (
    <div
      key={c.tokenId}
      role="button"
      tabIndex={0}
      className="flex cursor-pointer gap-2 px-2 py-0.5 text-xs"
      style={dim ? { opacity: 0.6 } : undefined}
      onClick={() => props.openPosition(c)}
    >
      <span className="flex-1 truncate">{c.title || texts.mercados.mercadoSemNome}</span>
      <span>{c.outcome || '?'}</span>
      <span>
        {centsText(c.avgPrice)} → {centsText(c.curPrice)}
      </span>
      <span>{moneyText(c.value)}</span>
      <span style={{ color: c.pnl >= 0 ? 'var(--mk-lucro)' : 'var(--mk-prejuizo)' }}>
        {moneyText(c.pnl, true)} ({percentText(c.pctPnl)})
      </span>
    </div>
  );
  return (
    <div data-testid="positions-panel" className="overflow-auto border-b" style={{ maxHeight: '30vh' }}>
      <div className="flex items-center gap-2 px-2 py-1 text-xs font-bold">
        <span>{texts.mercados.emJogoTotal(lists.totals.count, moneyText(lists.totals.value))}</span>
        <span style={{ color: lists.totals.pnl >= 0 ? 'var(--mk-lucro)' : 'var(--mk-prejuizo)' }}>
          {moneyText(lists.totals.pnl, true)} ({percentText(lists.totals.pct)})
        </span>
        <button type="button" onClick={() => void props.fetchPositions()} title={texts.mercados.atualizar}>
          ↻
        </button>
      </div>
      {lists.active.length ? lists.active.map((c) => row(c)) : <div className="px-2 text-xs">{texts.mercados.semPosicoes}</div>}
      {lists.settled.length > 0 && (
        <>
          <button type="button" className="px-2 text-xs" style={{ opacity: 0.6 }} onClick={() => setShowSettled(!showSettled)}>
            {texts.mercados.encerradas(lists.settled.length)}{' '}
            {lists.redeemableCount > 0 && texts.mercados.aResgatar(lists.redeemableCount)}
          </button>
          {showSettled && lists.settled.map((c) => row(c, true))}
        </>
      )}
    </div>
  );
}

function OrderRowView({ order, props, texts }: { order: MarketsOrderRow; props: MarketsViewProps; texts: Texts }) {
  const price = Number(order.price);
  const buy = String(order.side ?? '').toUpperCase() === 'BUY';
  return (
    <div className="flex items-center gap-2 px-2 py-0.5 text-xs">
      <b style={{ color: buy ? 'var(--mk-azul)' : 'var(--mk-prejuizo)' }}>{buy ? 'BUY' : 'SELL'}</b>
      <span>odd {price > 0 ? (1 / price).toFixed(2) : '—'}</span>
      <span>
        {String(order.size_matched ?? 0)}/{String(order.original_size ?? 0)}
      </span>
      <button type="button" className="underline" onClick={() => void props.cancelOrder(order.id)}>
        {texts.mercados.cancelar}
      </button>
    </div>
  );
}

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
  const dark = isDarkMarketsSkin(skin);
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

  const header = (
    <div className="flex items-center gap-2 text-xs">
      <LiveChip />
      <RegionBadge avisarSozinho />
      <UpdateButton variant="classic" ordensAbertas={props.openOrders.length} />
      {props.walletBalance !== null && <span title={t.saldo}>pUSD {props.walletBalance}</span>}
      <button type="button" title={t.discord} onClick={() => void openExternalUrl(COMMUNITY_URL)}>
        💬
      </button>
      <button type="button" title={t.x} onClick={() => void openExternalUrl(SOCIAL_URL)}>
        𝕏
      </button>
      <LanguageChips />
      <button
        type="button"
        data-testid="dark-switch"
        aria-pressed={dark}
        title={dark ? DARK_SWITCH_TITLES.dark : DARK_SWITCH_TITLES.light}
        onClick={() => applyDarkSkins(!dark)}
      >
        {dark ? '☀' : '☾'}
      </button>
      <button type="button" title={t.configuracoes} onClick={() => props.navigate('/settings')}>
        ⚙
      </button>
      <button type="button" title={t.sair} onClick={() => void props.handleLogout()}>
        ⎋
      </button>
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
        right={header}
        className="flex min-h-0 flex-1 flex-col"
        bodyClassName="flex min-h-0 flex-1 flex-col"
      >
        <div className="flex flex-wrap items-center gap-1 border-b px-2 py-1 text-xs" style={{ background: 'var(--mk-barra)' }}>
          {props.categories.map((c) => (
            <button
              key={c.id}
              type="button"
              aria-pressed={c.id === props.category}
              className={`rounded px-2 py-0.5 ${c.id === props.category ? 'font-bold text-white' : ''}`}
              style={c.id === props.category ? { background: 'var(--mk-azul)' } : undefined}
              onClick={() => {
                setOpenGroups(new Map());
                props.setCategory(c.id);
              }}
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
          <select
            data-testid="sort-select"
            title={t.ordemDaLista}
            value={sort}
            onChange={(e) => setMode(e.target.value as SortMode)}
          >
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
        {showPositions && <PositionsPanel props={props} texts={texts} />}
        {showOrders && (
          <div data-testid="orders-panel" className="overflow-auto border-b" style={{ maxHeight: '26vh' }}>
            <div className="flex items-center gap-2 px-2 py-1 text-xs font-bold">
              {t.ordensAbertasContagem(props.openOrders.length)}
              <button type="button" onClick={() => void props.fetchOpenOrders()} title={t.atualizar}>
                ↻
              </button>
            </div>
            {props.openOrders.length ? (
              props.openOrders.map((o) => <OrderRowView key={o.id} order={o} props={props} texts={texts} />)
            ) : (
              <div className="px-2 text-xs">{t.semOrdens}</div>
            )}
          </div>
        )}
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
