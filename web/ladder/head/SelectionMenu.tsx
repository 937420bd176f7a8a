import { useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { useTexts } from '@app/texts';
import { openLadderBeside, switchLadderHere } from '@app/windows';
import { findItemByToken, ladderTargetFor, loadEventMarkets, type EventMarkets } from '@market/catalogue';
import { menuOdd, swallowContextMenu } from './catalogue';
import { useDismiss } from './dismiss';

interface Props {
  name: string;
  eventId: string;
  currentTokenId: string;
  onNameContextMenu?: (e: ReactMouseEvent) => void;
}

/** What the menu has read for one selection; a failure is not retried while the window shows it. */
type Loaded =
  | { token: string; state: 'loading' }
  | { token: string; state: 'failed' }
  | { token: string; state: 'ready'; markets: EventMarkets };

/** The selection's name as a button that lists the other selections of this market. */
export function SelectionMenu({ name, eventId, currentTokenId, onNameContextMenu }: Props) {
  const t = useTexts().ladder;
  const [open, setOpen] = useState(false);
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const anchor = useRef<HTMLDivElement | null>(null);
  const close = () => setOpen(false);
  useDismiss(open, anchor, close);

  // The first opening for this selection loads the event; a new selection starts over.
  const current = loaded?.token === currentTokenId ? loaded : null;
  const mustLoad = open && current === null;
  useEffect(() => {
    if (!mustLoad) return;
    const token = currentTokenId;
    setLoaded({ token, state: 'loading' });
    loadEventMarkets(eventId).then(
      (markets) => setLoaded((old) => (old?.token === token ? { token, state: 'ready', markets } : old)),
      () => setLoaded((old) => (old?.token === token ? { token, state: 'failed' } : old)),
    );
  }, [mustLoad, eventId, currentTokenId]);

  let body: React.ReactNode;
  if (!current || current.state === 'loading') body = <div className="gt-empty">{t.carregando}</div>;
  else if (current.state === 'failed') body = <div className="gt-empty">{t.naoCarregou}</div>;
  else {
    const { markets } = current;
    const item = findItemByToken(markets.items, currentTokenId);
    const selections = item?.m.selections ?? [];
    if (!item || selections.length === 0) body = <div className="gt-empty">{t.semOutrasSelecoes}</div>;
    else
      body = selections.map((sel) => {
        const here = sel.clobId === currentTokenId;
        const target = () => ladderTargetFor(markets.mainTitle, item, sel, eventId);
        return (
          <button
            key={sel.clobId}
            type="button"
            role="menuitem"
            className="gt-vmenu-item"
            data-current={here ? '1' : undefined}
            title={here ? t.selecaoDestaJanela : t.trocaNestaJanela(sel.label)}
            onClick={() => {
              close();
              if (!here) switchLadderHere(target());
            }}
            onContextMenu={(e) => {
              swallowContextMenu(e);
              close();
              if (!here) void openLadderBeside(target());
            }}
          >
            <span className="gt-vmenu-label">{sel.label}</span>
            <span className="gt-menu-item-odd">{menuOdd(sel.price)}</span>
          </button>
        );
      });
  }

  return (
    <div ref={anchor} className="gt-vmenu-anchor gt-selhdr-nome">
      <button
        type="button"
        className="gt-selhdr-name"
        title={t.trocarSelecao(name)}
        onClick={() => setOpen((o) => !o)}
        onContextMenu={(e) => {
          e.preventDefault();
          onNameContextMenu?.(e);
        }}
      >
        {name}
      </button>
      {open && (
        <div className="gt-vmenu gt-vmenu-esq" role="menu">
          {body}
        </div>
      )}
    </div>
  );
}
