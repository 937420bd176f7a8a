/** The tree's rows: league › game › market › selection, each with its favourite star. */
import { memo, useEffect, useState, type MouseEvent } from 'react';
import { useStore } from 'zustand';
import { currentLocale, type Texts } from '@app/texts';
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
import { favoriteMarketKey, type FavoriteKind, type MarketFavoritesView } from '../favorites';
import type { MarketsTreeView } from '../page/viewProps';
import { livePriceStore, oddsText, shownPrice } from '../page/livePrices';
import type { GameNode, LeagueNode } from './buildTree';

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

/** What the tree's rows share: the page's catalogue helpers, the texts, the favourites and the only-favourites switch. */
export interface RowContext {
  props: MarketsTreeView;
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

export function GameRow({ game, ctx, autoOpen }: { game: GameNode; ctx: RowContext; autoOpen: boolean }) {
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

export function LeagueRow(p: { league: LeagueNode; open: boolean; toggle: () => void; ctx: RowContext; autoOpen: boolean }) {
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
