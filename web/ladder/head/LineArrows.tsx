import { useEffect, useRef, useState } from 'react';
import { useTexts } from '@app/texts';
import { toast } from '@app/toast';
import { switchLadderHere } from '@app/windows';
import { ladderTargetFor, loadEventMarkets, neighbourLine, type EventMarkets } from '@market/catalogue';

/** A press in the same direction within this time confirms a switch that was asked about. */
export const CONFIRM_WINDOW_MS = 3_000;

interface Props {
  eventId: string;
  currentTokenId: string;
  ordensAbertas: number;
  temPosicao: boolean;
}

/** The next line up and down in the same market family; a switch with orders or a position asks first. */
export function LineArrows({ eventId, currentTokenId, ordensAbertas, temPosicao }: Props) {
  const t = useTexts().ladder.setas;
  const [loaded, setLoaded] = useState<{ eventId: string; markets: EventMarkets } | null>(null);
  // The last press that only asked; it lasts until a switch, however old it gets.
  const pending = useRef<{ direction: 1 | -1; time: number } | null>(null);

  useEffect(() => {
    let live = true;
    loadEventMarkets(eventId).then(
      (markets) => live && setLoaded({ eventId, markets }),
      () => live && setLoaded(null),
    );
    return () => {
      live = false;
    };
  }, [eventId]);

  const markets = loaded?.eventId === eventId ? loaded.markets : null;
  if (!markets) return null;
  const up = neighbourLine(markets.items, currentTokenId, 1);
  const down = neighbourLine(markets.items, currentTokenId, -1);
  if (!up && !down) return null;

  const press = (direction: 1 | -1) => {
    const target = direction === 1 ? up : down;
    if (!target) return;
    const label = `${target.item.m.name} · ${target.sel.label}`;
    const now = Date.now();
    const last = pending.current;
    const confirmed = last !== null && last.direction === direction && now - last.time <= CONFIRM_WINDOW_MS;
    if ((ordensAbertas > 0 || temPosicao) && !confirmed) {
      pending.current = { direction, time: now };
      toast({ title: t.confirmarTitulo(label), description: t.confirmarDetalhe(ordensAbertas, temPosicao) });
      return;
    }
    pending.current = null;
    switchLadderHere(ladderTargetFor(markets.mainTitle, target.item, target.sel, eventId));
  };

  const labelOf = (n: typeof up) => (n ? `${n.item.m.name} · ${n.sel.label}` : '');
  return (
    <span className="gt-setas">
      <button
        type="button"
        className="gt-seta"
        data-dir="up"
        disabled={!up}
        title={up ? t.maior(labelOf(up)) : t.semMaior}
        onClick={() => press(1)}
      >
        ▲
      </button>
      <button
        type="button"
        className="gt-seta"
        data-dir="down"
        disabled={!down}
        title={down ? t.menor(labelOf(down)) : t.semMenor}
        onClick={() => press(-1)}
      >
        ▼
      </button>
    </span>
  );
}
