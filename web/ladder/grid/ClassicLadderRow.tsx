import { memo, useMemo, type CSSProperties, type MouseEvent as ReactMouseEvent } from 'react';
import { logDiag } from '@app/diag';
import type { BookState } from '@market/bookStore';
import type { ColumnId } from '../layout/columns';
import type { LadderSide } from '../math/projection';
import type { PriceGrid } from '../math/priceGrid';
import { trendSlotLeft } from '../math/trend';
import { useBookSlice } from './bookSlice';
import { DepthBar } from './DepthBar';
import { rowCells, rowFixedCells, sameCell, sameFixedCells, type RowBook, type RowCells, type RowInputs } from './cells';
import '../diagTags';

function blurFocusedField(): void {
  const focused = document.activeElement;
  if (focused instanceof HTMLElement && focused !== document.body) focused.blur();
}

export interface ClassicLadderRowProps extends RowInputs {
  handleTrade(side: LadderSide, price: number): void;
  onCancel(price: number): void;
  onCenter(): void;
  onCloseAt(price: number): void;
  onHover(side: LadderSide, price: number): void;
  onLeave(): void;
  cols: readonly ColumnId[];
  grid: string;
  style?: CSSProperties;
}

/** The row's four numbers, summed over its ticks. */
export function selectRowBook(
  s: Pick<BookState, 'bids' | 'asks' | 'volumeByPrice' | 'tradeDirByPrice'>,
  pgrid: PriceGrid,
  price: number,
): RowBook {
  return {
    bid: pgrid.sum(s.bids, price),
    ask: pgrid.sum(s.asks, price),
    volume: pgrid.sum(s.volumeByPrice, price),
    dir: pgrid.dirOf(s.tradeDirByPrice, s.volumeByPrice, price),
  };
}

interface CellProps {
  id: ColumnId;
  cells: RowCells;
  props: ClassicLadderRowProps;
}

function CellView({ id, cells, props }: CellProps) {
  const p = props.price;
  switch (id) {
    case 'trend':
      return (
        <div className="gt-cell gt-trend" data-col="trend">
          {cells.trend.map((m) => (
            <span
              key={m.slot}
              className="gt-trend-tick"
              style={{ left: trendSlotLeft(m.slot) }}
              data-dir={m.dir > 0 ? 'up' : m.dir < 0 ? 'dn' : undefined}
            />
          ))}
        </div>
      );
    case 'pnl':
      return (
        <div
          className="gt-cell gt-pnl"
          data-col="pnl"
          data-sign={cells.pnl.sign}
          data-live={cells.pnl.live ? '1' : undefined}
          onClick={cells.pnl.live ? () => props.onCloseAt(p) : undefined}
        >
          {cells.pnl.text}
        </div>
      );
    case 'mybets':
      return (
        <div
          className="gt-cell gt-mybets"
          data-col="mybets"
          data-side={cells.mybets.side ?? undefined}
          onClick={cells.mybets.cancels ? () => props.onCancel(p) : undefined}
        >
          {cells.mybets.text}
        </div>
      );
    case 'back':
    case 'lay': {
      const d = cells[id];
      const onMouseDown = (e: ReactMouseEvent) => {
        if (e.button !== 0) return;
        // The engine's own press handling (a text selection to start, the
        // focus to move) would run before the order's vault answers are
        // read: it is skipped, and a field that had the focus loses it as
        // it would have.
        e.preventDefault();
        blurFocusedField();
        logDiag('clique.pressionou', { lado: id, preco: p });
        props.handleTrade(id, p);
      };
      return (
        <div
          className={`gt-cell gt-${id}`}
          data-col={id}
          data-empty={d.empty ? '1' : undefined}
          onMouseDown={onMouseDown}
          onMouseEnter={() => props.onHover(id, p)}
          onMouseLeave={() => props.onLeave()}
        >
          <DepthBar percent={d.depth} />
          {d.text && <span>{d.text}</span>}
        </div>
      );
    }
    case 'odd':
      return (
        <div
          className="gt-cell gt-odd"
          data-col="odd"
          data-state={cells.odd.state}
          onClick={() => (cells.odd.cancels ? props.onCancel(p) : props.onCenter())}
        >
          {cells.odd.mine ? <span className="gt-odd-mine">{cells.odd.text}</span> : cells.odd.text}
        </div>
      );
    case 'vol':
      return (
        <div className="gt-cell gt-vol" data-col="vol" data-dir={cells.vol.dir ?? undefined}>
          {cells.vol.text}
        </div>
      );
    case 'bar':
      return <div className="gt-cell gt-barcell" data-col="bar" data-zone={cells.zone} />;
  }
}

const HANDLERS = ['handleTrade', 'onCancel', 'onCenter', 'onCloseAt', 'onHover', 'onLeave'] as const;

/**
 * A level change redraws one depth cell of its row, not the row's eight: a
 * cell draws again only when its own values, the row's price or a handler
 * it calls changes.
 */
const Cell = memo(
  CellView,
  (a, b) =>
    a.id === b.id &&
    a.props.price === b.props.price &&
    HANDLERS.every((h) => a.props[h] === b.props[h]) &&
    sameCell(a.id, a.cells, b.cells),
);

function Row(props: ClassicLadderRowProps) {
  const { price, pgrid } = props;
  const book = useBookSlice((s) => selectRowBook(s, pgrid, price));
  // A book change draws the row again with the same props: the cells that do not read the book stay as they were.
  const fixed = useMemo(() => rowFixedCells(props), [props]);
  const cells = rowCells(props, book, fixed);
  const style = useMemo(() => ({ ...props.style, gridTemplateColumns: props.grid }), [props.style, props.grid]);
  return (
    <div className="gt-grid gt-row" style={style} data-price={price}>
      {props.cols.map((id) => (
        <Cell key={id} id={id} cells={cells} props={props} />
      ))}
    </div>
  );
}

/**
 * Rows are handed the best prices and whole maps, which change on every
 * top-of-book update; the comparison looks only at what this row shows.
 */
export function sameRow(a: ClassicLadderRowProps, b: ClassicLadderRowProps): boolean {
  if (
    a.price !== b.price ||
    a.pgrid !== b.pgrid ||
    a.cols !== b.cols ||
    a.grid !== b.grid ||
    a.stakeMode !== b.stakeMode ||
    a.swapDepth !== b.swapDepth ||
    a.style?.transform !== b.style?.transform ||
    a.style?.height !== b.style?.height ||
    HANDLERS.some((h) => a[h] !== b[h])
  ) {
    return false;
  }
  return sameFixedCells(rowFixedCells(a), rowFixedCells(b));
}

/** One price row of the ladder. */
export const ClassicLadderRow = memo(Row, sameRow);
