import { useEffect, useRef, useState } from 'react';
import { useTexts } from '@app/texts';
import { openLadderBeside, switchLadderHere } from '@app/windows';
import { ladderTargetFor, loadEventMarkets, MARKET_GROUPS, type EventMarkets, type OwnedItem } from '@market/catalogue';
import { favoriteMarketKey, useMarketFavorites } from '@market/favorites';
import { useLadderLayout } from '../layout';
import { menuOdd, swallowContextMenu } from './catalogue';
import { useDismiss } from './dismiss';

interface Props {
  eventId: string;
  currentTokenId: string;
  onClose(): void;
}

type Loaded = { state: 'loading' } | { state: 'failed' } | { state: 'ready'; markets: EventMarkets };

/** Every market of the event, by group; it lives while open and loads the event at each opening. */
export function MarketMenu({ eventId, currentTokenId, onClose }: Props) {
  const t = useTexts().ladder;
  const { layout } = useLadderLayout();
  const { favorites, isFavorite } = useMarketFavorites();
  const [loaded, setLoaded] = useState<Loaded>({ state: 'loading' });
  const [showAll, setShowAll] = useState(false);
  const root = useRef<HTMLDivElement | null>(null);
  useDismiss(true, root, onClose);

  useEffect(() => {
    let live = true;
    loadEventMarkets(eventId).then(
      (markets) => live && setLoaded({ state: 'ready', markets }),
      () => live && setLoaded({ state: 'failed' }),
    );
    return () => {
      live = false;
    };
  }, [eventId]);

  let body: React.ReactNode;
  let footer = false;
  if (loaded.state === 'loading') body = <div className="gt-empty">{t.carregando}</div>;
  else if (loaded.state === 'failed') body = <div className="gt-empty">{t.naoCarregouMercados}</div>;
  else if (loaded.markets.items.length === 0) body = <div className="gt-empty">{t.nenhumMercadoAberto}</div>;
  else {
    const { markets } = loaded;
    footer = true;
    const onlyFavourites = layout.menuSoFavoritos && !showAll;
    const isFavouriteItem = (it: OwnedItem) =>
      (it.m.tipoId != null && favorites.types.includes(it.m.tipoId)) ||
      isFavorite('market', favoriteMarketKey(markets.gameKey, it.m.key));
    const listed = onlyFavourites ? markets.items.filter(isFavouriteItem) : markets.items;
    const groups = MARKET_GROUPS.map((g) => ({ ...g, items: listed.filter((it) => it.m.group === g.id) })).filter(
      (g) => g.items.length > 0,
    );
    body = (
      <>
        {listed.length === 0 && <div className="gt-empty">{t.menuSemFavoritos}</div>}
        {groups.map((g) => (
          <div key={g.id} data-group={g.id}>
            <div className="gt-menu-group">{g.label}</div>
            {g.items.map((it) => (
              <div key={`${it.ownerId}:${it.m.key}`} data-market={it.m.key}>
                <div className="gt-menu-market">{it.m.name}</div>
                {it.m.selections.map((sel) => {
                  const here = sel.clobId === currentTokenId;
                  const target = () => ladderTargetFor(markets.mainTitle, it, sel, eventId);
                  return (
                    <button
                      key={sel.clobId}
                      type="button"
                      role="menuitem"
                      className="gt-menu-item"
                      data-current={here ? '1' : undefined}
                      title={here ? t.mercadoDestaJanela : t.trocaNestaJanela(sel.label)}
                      onClick={() => {
                        onClose();
                        if (!here) switchLadderHere(target());
                      }}
                      onContextMenu={(e) => {
                        swallowContextMenu(e);
                        onClose();
                        void openLadderBeside(target());
                      }}
                    >
                      <span className="gt-menu-item-label">{sel.label}</span>
                      <span className="gt-menu-item-odd">{menuOdd(sel.price)}</span>
                    </button>
                  );
                })}
              </div>
            ))}
          </div>
        ))}
        {onlyFavourites && (
          <button type="button" className="gt-menu-item" data-show-all="" onClick={() => setShowAll(true)}>
            <span className="gt-menu-item-label">{t.menuMostrarTodos}</span>
            <span className="gt-menu-item-odd">{markets.items.length}</span>
          </button>
        )}
      </>
    );
  }

  return (
    <div ref={root} className="gt-menu" role="menu" onContextMenu={swallowContextMenu}>
      <div className="gt-menu-body gt-scroll">{body}</div>
      {footer && <div className="gt-menu-hint">{t.dicaMenuMercados}</div>}
    </div>
  );
}
