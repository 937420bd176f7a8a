/**
 * The small chart under the classic ladder: the market's price history as
 * decimal odds of the ladder's token, traded volume as bars, over a chosen
 * range. The full history is the one the volume loader shares; one page is
 * added every 15 s while the window is visible, and the book's live trades
 * every 500 ms in between.
 */
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { clockOffset } from '@account/clock';
import { formatVolume } from '@app/format';
import { useLadderSkin } from '@app/theme';
import { useTexts } from '@app/texts';
import { cn } from '@app/ui/cn';
import { onBookTrade, useBookStore, type BookTrade } from '@market/bookStore';
import { onExchangeClock } from '@market/volume/exchangeTime';
import { cachedTradeHistory, loadTradeHistory, type TradeRow } from '@market/volume/tradeHistory';
import {
  CHART_RANGES,
  LIVE_MAX,
  bucketLabel,
  chartBuckets,
  chartPoints,
  historyPoints,
  mergeTradeRows,
  type ChartRange,
  type LiveTrade,
} from './chartMath';
import { MIN_HEIGHT, MIN_WIDTH, drawChart, readChartColors } from './draw';

export interface PriceChartProps {
  token: string;
  oposto: string;
  cond: string;
  /** Height of the plot area, px. */
  altura: number;
  /** Volume in USDC instead of shares. */
  emDinheiro: boolean;
  /** Mouse-down in the header, off its buttons. */
  onIniciarArraste?: (e: MouseEvent<HTMLDivElement>) => void;
}

export interface PriceChartDeps {
  cachedTradeHistory(cond: string): Promise<TradeRow[] | null>;
  loadTradeHistory(cond: string, pages: number): Promise<TradeRow[] | null>;
  onBookTrade(listener: (t: BookTrade) => void): () => void;
  useLastTradePrice(): number | null;
  clockOffset(): number | null;
  now(): number;
  visible(): boolean;
  refreshMs: number;
  liveBufferMs: number;
}

export const PRICE_CHART_DEPS: PriceChartDeps = {
  cachedTradeHistory,
  loadTradeHistory,
  onBookTrade,
  useLastTradePrice: () => useBookStore((s) => s.lastTradePrice),
  clockOffset,
  now: () => Date.now(),
  visible: () => document.visibilityState === 'visible',
  refreshMs: 15_000,
  liveBufferMs: 500,
};

/** Tests and benchmarks give the chart their own history, book and clock. */
export const PriceChartDepsContext = createContext<PriceChartDeps>(PRICE_CHART_DEPS);

const two = (n: number) => String(n).padStart(2, '0');
const localTime = (ms: number) => {
  const d = new Date(ms);
  return `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
};

export function PriceChart({ token, oposto, cond, altura, emDinheiro, onIniciarArraste }: PriceChartProps) {
  const deps = useContext(PriceChartDepsContext);
  const t = useTexts().grafico;
  const [rows, setRows] = useState<TradeRow[] | null>(null);
  const [failed, setFailed] = useState(false);
  const [range, setRange] = useState<ChartRange>('tudo');
  const [loadedAt, setLoadedAt] = useState<number | null>(null);
  const [live, setLive] = useState<LiveTrade[]>([]);
  const [hover, setHover] = useState<{ x: number; y: number } | null>(null);
  const [size, setSize] = useState({ width: 0 });
  const lastTradePrice = deps.useLastTradePrice();
  const { skin } = useLadderSkin();
  const condRef = useRef(cond);
  condRef.current = cond;

  const fullLoad = useCallback(() => {
    const asked = cond;
    if (!asked) {
      setFailed(true);
      return;
    }
    void deps.cachedTradeHistory(asked).then((answer) => {
      if (condRef.current !== asked) return;
      if (answer === null) {
        setFailed(true);
        return;
      }
      setRows(answer);
      setFailed(false);
      setLoadedAt(deps.now());
    });
  }, [cond, deps]);

  // A new market forgets the history and loads its own.
  useEffect(() => {
    setRows(null);
    setFailed(false);
    setLoadedAt(null);
    fullLoad();
  }, [fullLoad]);

  // One page every 15 s, only while the window is visible; a failed page changes nothing.
  useEffect(() => {
    if (!cond) return;
    const timer = setInterval(() => {
      if (!deps.visible()) return;
      void deps.loadTradeHistory(cond, 1).then((page) => {
        if (page === null || condRef.current !== cond) return;
        setRows((prior) => (prior === null ? prior : mergeTradeRows(prior, page)));
        setLoadedAt(deps.now());
      });
    }, deps.refreshMs);
    return () => clearInterval(timer);
  }, [cond, deps]);

  // Live trades, added in batches; another token starts an empty list.
  useEffect(() => {
    setLive([]);
    let buffer: LiveTrade[] = [];
    let timer: ReturnType<typeof setTimeout> | null = null;
    const off = deps.onBookTrade((trade) => {
      buffer.push({ t: trade.t, preco: trade.preco, size: trade.size });
      timer ??= setTimeout(() => {
        timer = null;
        const batch = buffer;
        buffer = [];
        setLive((prior) => {
          const next = prior.concat(batch);
          return next.length > LIVE_MAX ? next.slice(next.length - LIVE_MAX) : next;
        });
      }, deps.liveBufferMs);
    });
    return () => {
      off();
      if (timer) clearTimeout(timer);
    };
  }, [token, deps]);

  const offset = deps.clockOffset();
  const past = useMemo(() => (rows ? historyPoints(rows, token, oposto) : []), [rows, token, oposto]);
  const points = useMemo(() => chartPoints(past, live, offset), [past, live, offset]);
  const nowSeconds = onExchangeClock(loadedAt ?? deps.now(), offset) / 1000;
  const {
    buckets,
    width: bucketW,
    total,
  } = useMemo(
    () => chartBuckets(points, range, nowSeconds, { emDinheiro, lastTradePrice }),
    // The range's end moves with each load, not with every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [points, range, loadedAt, emDinheiro, lastTradePrice, offset],
  );

  // The surface follows its container's width.
  const wrapRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const el = wrapRef.current;
    if (!el) return;
    const measure = () => setSize((s) => (s.width === el.clientWidth ? s : { width: el.clientWidth }));
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, []);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    const dpr = window.devicePixelRatio || 1;
    // Sizing the bitmap clears it: a surface too small to read stays blank.
    canvas.width = Math.round(size.width * dpr);
    canvas.height = Math.round(altura * dpr);
    if (size.width < MIN_WIDTH || altura < MIN_HEIGHT) return;
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    drawChart(ctx, size.width, altura, buckets, readChartColors(canvas), hover);
  }, [buckets, size, altura, hover, skin]);

  // Pointer moves are taken once per animation frame.
  const pending = useRef<{ x: number; y: number } | null>(null);
  const frame = useRef<number | null>(null);
  useEffect(() => () => void (frame.current !== null && cancelAnimationFrame(frame.current)), []);
  const onMove = (e: MouseEvent<HTMLCanvasElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    pending.current = { x: e.clientX - r.left, y: e.clientY - r.top };
    frame.current ??= requestAnimationFrame(() => {
      frame.current = null;
      setHover(pending.current);
    });
  };
  const onLeave = () => {
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = null;
    pending.current = null;
    setHover(null);
  };

  const label = bucketLabel(bucketW);
  const onHeaderDown = (e: MouseEvent<HTMLDivElement>) => {
    if ((e.target as Element).closest('button')) return;
    onIniciarArraste?.(e);
  };

  return (
    <div className="gt-chart flex flex-col" data-testid="price-chart">
      <div
        className="gt-chart-header flex cursor-row-resize select-none items-center gap-1 overflow-hidden whitespace-nowrap px-1 text-[10px]"
        style={{ fontFamily: 'var(--gt-font)', color: 'var(--gt-ink)', background: 'var(--gt-face, #d4d0c8)' }}
        title={loadedAt !== null ? t.atualizado(localTime(loadedAt)) : undefined}
        onMouseDown={onHeaderDown}
        data-testid="price-chart-header"
      >
        <span className="min-w-0 truncate">
          <span className="font-bold">{t.titulo}</span>
          {total > 0 && (
            <span title={t.volumeDoIntervalo}>
              {' · '}
              {t.volume} {formatVolume(total)}
            </span>
          )}
          {label && buckets.length > 0 && (
            <span title={t.porBarraAjuda}>
              {' · '}
              {t.porBarra(label)}
            </span>
          )}
        </span>
        <span className="flex-1" />
        {CHART_RANGES.map((r) => (
          <button
            key={r}
            type="button"
            aria-pressed={r === range}
            className={cn(
              'cursor-pointer rounded-sm border px-1 leading-[13px]',
              r === range ? 'border-current font-bold' : 'border-transparent opacity-70',
            )}
            onClick={() => setRange(r)}
          >
            {r === 'tudo' ? t.tudo : r}
          </button>
        ))}
      </div>
      <div ref={wrapRef} className="relative w-full" style={{ height: altura }}>
        <canvas
          ref={canvasRef}
          style={{ width: '100%', height: altura, display: 'block' }}
          onMouseMove={onMove}
          onMouseLeave={onLeave}
          data-testid="price-chart-canvas"
        />
        <ChartMessage failed={failed} loading={rows === null} empty={buckets.length === 0} onRetry={fullLoad} />
      </div>
    </div>
  );
}

function ChartMessage({
  failed,
  loading,
  empty,
  onRetry,
}: {
  failed: boolean;
  loading: boolean;
  empty: boolean;
  onRetry(): void;
}) {
  const t = useTexts().grafico;
  let body: React.ReactNode = null;
  if (failed)
    body = (
      <>
        <span>{t.falhou}</span>
        <button type="button" className="underline" onClick={onRetry}>
          {t.tentarDeNovo}
        </button>
      </>
    );
  else if (loading) body = <span>{t.carregando}</span>;
  else if (empty) body = <span>{t.semNegocios}</span>;
  if (!body) return null;
  return (
    <div
      className="absolute inset-0 flex flex-col items-center justify-center gap-1 text-[10px]"
      style={{ color: 'var(--gt-ink-soft, #505050)', fontFamily: 'var(--gt-font)' }}
      role="status"
      data-testid="price-chart-message"
    >
      {body}
    </div>
  );
}
