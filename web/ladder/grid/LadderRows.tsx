/** The rows under the column header: the scroll box, the overlay scroll bar over the bar column, and the visible rows. */
import { useLayoutEffect, useState, type RefObject } from 'react';
import { cn } from '@app/ui/cn';
import { ClassicLadderRow } from './ClassicLadderRow';
import { OverlayScrollbar } from './OverlayScrollbar';
import { useStableCallback } from './useStableCallback';
import type { LadderView } from './viewModel';

/** The scroll box's own scroll bar width, kept as the box resizes (measured again when the window folds or the bar column comes or goes). */
export function useScrollbarWidth(scrollRef: RefObject<HTMLDivElement | null>, collapsed: boolean, hasBar: boolean): number {
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const el = scrollRef.current;
    if (!el) return;
    const measure = () => setWidth(Math.max(0, el.offsetWidth - el.clientWidth));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [scrollRef, collapsed, hasBar]);
  return width;
}

/** Where the bar column's header cell sits over the rows' box: the overlay scroll bar's lane (measured again as the columns change). */
export function useBarLane(
  on: boolean,
  headerRef: RefObject<HTMLDivElement | null>,
  boxRef: RefObject<HTMLDivElement | null>,
  layout: { cols: readonly unknown[]; grid: string; collapsed: boolean },
): { left: number; width: number } | null {
  const { cols, grid, collapsed } = layout;
  const [lane, setLane] = useState<{ left: number; width: number } | null>(null);
  useLayoutEffect(() => {
    const header = headerRef.current;
    const box = boxRef.current;
    if (!on || !header || !box) {
      setLane(null);
      return;
    }
    const measure = () => {
      const cell = header.querySelector<HTMLElement>('[data-col="bar"]');
      if (!cell) return;
      const a = cell.getBoundingClientRect();
      const b = box.getBoundingClientRect();
      const next = { left: Math.round(a.left - b.left), width: Math.round(a.width) };
      setLane((old) => (old && old.left === next.left && old.width === next.width ? old : next));
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(header);
    return () => observer.disconnect();
  }, [on, headerRef, boxRef, cols, grid, collapsed]);
  return lane;
}

export function LadderRows({
  view,
  boxRef,
  lane,
}: {
  view: LadderView;
  boxRef: RefObject<HTMLDivElement | null>;
  lane: { left: number; width: number } | null;
}) {
  const { grid: g, market, position: pos, orders, actions } = view;
  // The handlers that reach the rows keep one identity for the window's life.
  const handleTrade = useStableCallback(actions.handleTrade);
  const onCancel = useStableCallback(actions.cancelOrdersAt);
  const onCloseAt = useStableCallback(actions.closeAtPrice);
  const onCenter = useStableCallback(actions.scrollToCenter);
  const onHover = useStableCallback(actions.onHoverCell);
  const onLeave = useStableCallback(actions.onLeaveCell);
  const position = pos.position;
  const feeSaida = pos.showFees ? pos.feeSchedule : null;
  const items = g.rowVirtualizer.getVirtualItems();
  return (
    <div ref={boxRef} className="relative flex min-h-0 flex-1 flex-col">
      {lane && <OverlayScrollbar scrollRef={g.parentRef} left={lane.left} width={lane.width} />}
      <div
        ref={g.parentRef}
        className={cn(
          'gt-scroll min-h-0 flex-1 overflow-x-hidden overflow-y-auto bg-[var(--gt-paper)]',
          lane && 'gt-scroll--overlay',
        )}
        style={{ contain: 'strict' }}
        data-ladder-scroll=""
      >
        <div style={{ height: g.rowVirtualizer.getTotalSize(), position: 'relative' }}>
          {items.map((item) => {
            const price = g.ladderPrices[item.index];
            return (
              <ClassicLadderRow
                key={price}
                price={price}
                style={{
                  position: 'absolute',
                  top: 0,
                  left: 0,
                  right: 0,
                  height: item.size,
                  transform: `translateY(${item.start}px)`,
                }}
                handleTrade={handleTrade}
                bestBid={market.bestBid}
                bestAsk={market.bestAsk}
                posSize={position?.size ?? 0}
                posAvg={position?.avgPrice ?? 0}
                oppSize={position?.oppSize ?? 0}
                oppAvg={position?.oppAvg ?? 0}
                realizedPnl={pos.realizedPnl}
                pnlConhecido={pos.pnlConhecido}
                feeSaida={feeSaida}
                ordersByPrice={g.ordersByPrice}
                vooByPrice={g.vooByPrice}
                trendByPrice={g.trendByPrice}
                onCancel={onCancel}
                currentPrice={market.currentPrice}
                onCenter={onCenter}
                stakeMode={orders.stakeMode}
                swapDepth={g.swapDepth}
                onCloseAt={onCloseAt}
                onHover={onHover}
                onLeave={onLeave}
                cols={g.cols}
                grid={g.grid}
                pgrid={g.pgrid}
              />
            );
          })}
        </div>
      </div>
    </div>
  );
}
