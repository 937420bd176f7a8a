/** The panels under the rows (open orders and fills, the price chart): their sizes, kept in the window's session, and the chart panel. */
import { useCallback, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { readLadderSession, saveLadderSession, type LadderSession } from '@app/windows';
import { PriceChart } from '@market/chart';
import { draggedHeight, savedHeight, type PanelKey } from './panelSizes';

export type SessionPanels = Pick<LadderSession, 'ordersVisible' | 'ordersHeight' | 'graficoVisivel' | 'graficoHeight'>;

export function mergeSession(change: Partial<LadderSession>): void {
  saveLadderSession({ ...readLadderSession(), ...change });
}

/** The panels' state as the session last left it. */
export function useSessionPanels(): [SessionPanels, (p: Partial<SessionPanels>) => void] {
  const [panels, setPanelState] = useState<SessionPanels>(() => {
    const s = readLadderSession();
    return {
      ordersVisible: s.ordersVisible,
      ordersHeight: s.ordersHeight,
      graficoVisivel: s.graficoVisivel,
      graficoHeight: s.graficoHeight,
    };
  });
  const setPanels = useCallback((p: Partial<SessionPanels>) => setPanelState((old) => ({ ...old, ...p })), []);
  return [panels, setPanels];
}

/** A vertical drag of a panel's top edge; the height is saved when the pointer is released. */
export function usePanelDrag(key: PanelKey, height: number, setHeight: (h: number) => void) {
  const current = useRef(height);
  current.current = height;
  return useCallback(
    (e: ReactMouseEvent) => {
      if (e.button !== 0) return;
      e.preventDefault();
      const startY = e.clientY;
      const startHeight = current.current;
      let last = startHeight;
      const onMove = (ev: MouseEvent) => {
        last = draggedHeight(key, startHeight, startY, ev.clientY, window.innerHeight);
        setHeight(last);
      };
      const onUp = () => {
        window.removeEventListener('mousemove', onMove);
        window.removeEventListener('mouseup', onUp);
        const saved = savedHeight(key, last);
        setHeight(saved);
        mergeSession({ [key]: saved });
      };
      window.addEventListener('mousemove', onMove);
      window.addEventListener('mouseup', onUp);
    },
    [key, setHeight],
  );
}

/** The chart's header and splitter take this much of the panel; the plot gets the rest. */
const CHART_CHROME_PX = 22;

/** The price chart under the rows: a splitter on top, the chart's header drags it too. */
export function ChartPanel({
  altura,
  grafico,
  emDinheiro,
  onIniciarArraste,
}: {
  altura: number;
  grafico: { token: string; oposto: string; cond: string };
  emDinheiro: boolean;
  onIniciarArraste(e: ReactMouseEvent): void;
}) {
  return (
    <div
      data-chart=""
      style={{ height: altura }}
      className="flex shrink-0 flex-col overflow-hidden border-t border-[var(--gt-grid)]"
    >
      <div className="gt-splitter h-[4px] shrink-0" onMouseDown={onIniciarArraste} />
      <PriceChart
        token={grafico.token}
        oposto={grafico.oposto}
        cond={grafico.cond}
        altura={Math.max(0, altura - CHART_CHROME_PX)}
        emDinheiro={emDinheiro}
        onIniciarArraste={onIniciarArraste}
      />
    </div>
  );
}
