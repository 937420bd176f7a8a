import { useMemo, type RefObject } from 'react';
import { formatVolume } from '@app/format';
import { useTexts } from '@app/texts';
import type { ColumnId } from '../layout/columns';
import type { PriceGrid } from '../math/priceGrid';
import { useBookSlice } from './bookSlice';
import { lastOddText, lastValueCache, moneyWeight, totalVolume, WEIGHT_LEVELS } from './headerValues';

export interface LiveTitles {
  ultimaOdd: boolean;
  volumeTotal: boolean;
  pesoDinheiro: boolean;
}

export interface LadderColumnHeaderProps {
  cols: readonly ColumnId[];
  grid: string;
  scrollbarWidth: number;
  onCenter(): void;
  rootRef?: RefObject<HTMLDivElement | null>;
  titulos: LiveTitles;
  stakeMode: boolean;
  swapDepth: boolean;
  pgrid: PriceGrid;
}

const LABELS: Partial<Record<ColumnId, string>> = {
  pnl: 'P&L',
  mybets: 'MIN',
  lay: 'LAY',
  odd: 'ODD',
  back: 'BACK',
  vol: 'VOL',
};

function TrendIcon() {
  return (
    <svg viewBox="0 0 9 9" width="9" height="9" fill="none" stroke="currentColor" strokeWidth="1.2" aria-hidden="true">
      <path d="M0.5 7L3 4.5L5 6L8.5 1.5" />
    </svg>
  );
}

/** The column labels over the rows, with the live numbers the layout switches on. */
export function LadderColumnHeader({
  cols,
  grid,
  scrollbarWidth,
  onCenter,
  rootRef,
  titulos,
  stakeMode,
  swapDepth,
  pgrid,
}: LadderColumnHeaderProps) {
  const t = useTexts().ladder;
  // Each number is kept until its own book map changes, and read only while its title is on: a
  // level change elsewhere in the book draws nothing here.
  const caches = useMemo(
    () => ({ odd: lastValueCache(lastOddText), vol: lastValueCache(totalVolume), weight: lastValueCache(moneyWeight) }),
    [],
  );
  const { odd, vol, weightBack, weightLay } = useBookSlice((s) => {
    const weight = titulos.pesoDinheiro ? caches.weight(s.bids, s.asks, s.bestBid, s.bestAsk, stakeMode, swapDepth) : null;
    return {
      odd: titulos.ultimaOdd ? caches.odd(s.lastTradePrice, pgrid) : null,
      vol: titulos.volumeTotal ? caches.vol(s.volumeByPrice, stakeMode) : 0,
      weightBack: weight?.back ?? null,
      weightLay: weight?.lay ?? null,
    };
  });
  const weight = weightBack != null && weightLay != null ? { back: weightBack, lay: weightLay } : null;

  const tooltip = (id: ColumnId) => {
    const base = t.colunas[id];
    if (id === 'odd' && titulos.ultimaOdd) return `${base} — ${t.titulos.ultimaOdd}`;
    if (id === 'vol' && titulos.volumeTotal) return `${base} — ${t.titulos.volumeTotal}`;
    if ((id === 'back' || id === 'lay') && titulos.pesoDinheiro) return `${base} — ${t.titulos.pesoDinheiro(WEIGHT_LEVELS)}`;
    return base;
  };

  const content = (id: ColumnId) => {
    if (id === 'trend') return <TrendIcon />;
    if (id === 'odd' && odd != null)
      return (
        <span className="gt-hdr-num" data-tom="ltp">
          {odd}
        </span>
      );
    if (id === 'vol' && vol > 0) return <span className="gt-hdr-num">{formatVolume(vol)}</span>;
    if ((id === 'back' || id === 'lay') && weight) {
      const n = weight[id];
      return (
        <span className="gt-hdr-num" data-tom={n > 50 ? id : undefined}>
          {n}%
        </span>
      );
    }
    return LABELS[id] ?? null;
  };

  return (
    <div ref={rootRef} className="gt-grid gt-colhdr" style={{ gridTemplateColumns: grid, paddingRight: scrollbarWidth }}>
      {cols.map((id) => (
        <div
          key={id}
          className="gt-cell"
          data-col={id}
          title={tooltip(id)}
          style={id === 'odd' ? { cursor: 'pointer' } : undefined}
          onClick={id === 'odd' ? () => onCenter() : undefined}
        >
          {content(id)}
        </div>
      ))}
    </div>
  );
}
