import type { CSSProperties } from 'react';
import { formatVolume } from '@app/format';
import { useTexts } from '@app/texts';
import type { ColumnId } from '../layout';
import { DepthBar } from '../grid/DepthBar';

export interface PreviewRow {
  odd: string;
  pnl: number;
  back: number;
  lay: number;
  vol: number;
  trend: readonly number[];
  mine: { side: 'back' | 'lay'; size: number } | null;
}

const row = (
  odd: string,
  pnl: number,
  back: number,
  lay: number,
  vol: number,
  trend: readonly number[] = [],
  mine: PreviewRow['mine'] = null,
): PreviewRow => ({ odd, pnl, back, lay, vol, trend, mine });

/** The sample rows of both previews, top to bottom; depth and volume in shares. */
export const PREVIEW_ROWS: readonly PreviewRow[] = [
  row('2.08', -0.14, 0, 0, 0),
  row('2.00', -0.06, 3, 0, 12),
  row('1.96', -0.03, 22, 0, 48),
  row('1.92', 0, 64, 0, 130, [0.3, 0.6], { side: 'back', size: 50 }),
  row('1.89', 0.03, 88, 0, 96, [0.4, 0.9, 0.5]),
  row('1.85', 0.06, 0, 0, 210, [0.7, 0.4, 0.8, 1]),
  row('1.82', 0.1, 0, 92, 74),
  row('1.79', 0.14, 0, 67, 30, [], { side: 'lay', size: 25 }),
  row('1.72', 0.22, 0, 23, 0),
];

/** The previews' last traded odd. */
const LAST_ODD = '1.85';

export interface PreviewTitles {
  ultimaOdd: boolean;
  volumeTotal: boolean;
  pesoDinheiro: boolean;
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

const signOf = (v: number) => (v > 0 ? 'up' : v < 0 ? 'dn' : 'flat');
/** Where a sample row lies against the last traded odd: higher odds draw above it. */
const zoneOf = (odd: string) => (odd === LAST_ODD ? 'at' : Number(odd) > Number(LAST_ODD) ? 'up' : 'dn');

interface LadderPreviewProps {
  cols: readonly ColumnId[];
  grid: string;
  rowHeight: number;
  rows: readonly PreviewRow[];
  swap: boolean;
  titulos: PreviewTitles;
}

/** A few sample rows drawn with the grid's own elements, so the look and the layout can be judged. */
export function LadderPreview({ cols, grid, rowHeight, rows, swap, titulos }: LadderPreviewProps) {
  const shown = rows.map((r) => (swap ? { ...r, back: r.lay, lay: r.back } : r));
  const largest = (side: 'back' | 'lay') => Math.max(1, ...shown.map((r) => r[side]));
  const most = { back: largest('back'), lay: largest('lay') };
  const backTotal = shown.reduce((t, r) => t + r.back, 0);
  const layTotal = shown.reduce((t, r) => t + r.lay, 0);
  const backShare = backTotal + layTotal > 0 ? Math.round((backTotal / (backTotal + layTotal)) * 100) : 0;
  const share = { back: backShare, lay: 100 - backShare };
  const volume = shown.reduce((t, r) => t + r.vol, 0);

  const header = (id: ColumnId) => {
    if (id === 'trend') return <TrendIcon />;
    if (id === 'odd' && titulos.ultimaOdd)
      return (
        <span className="gt-hdr-num" data-tom="ltp">
          {LAST_ODD}
        </span>
      );
    if (id === 'vol' && titulos.volumeTotal) return <span className="gt-hdr-num">{formatVolume(volume)}</span>;
    if ((id === 'back' || id === 'lay') && titulos.pesoDinheiro)
      return (
        <span className="gt-hdr-num" data-tom={share[id] > 50 ? id : undefined}>
          {share[id]}%
        </span>
      );
    return LABELS[id] ?? null;
  };

  const cell = (id: ColumnId, r: PreviewRow) => {
    switch (id) {
      case 'trend':
        return (
          <div key={id} className="gt-cell gt-trend" data-col="trend">
            {r.trend.map((v, i) => (
              <span key={i} className="gt-trend-tick" style={{ left: `${14 + 18 * i}%` }} data-dir={v > 0.5 ? 'up' : 'dn'} />
            ))}
          </div>
        );
      case 'pnl':
        return (
          <div key={id} className="gt-cell gt-pnl" data-col="pnl" data-sign={signOf(r.pnl)}>
            {r.pnl.toFixed(2)}
          </div>
        );
      case 'mybets':
        return (
          <div key={id} className="gt-cell gt-mybets" data-col="mybets" data-side={r.mine?.side}>
            {r.mine ? r.mine.size : ''}
          </div>
        );
      case 'back':
      case 'lay': {
        const q = r[id];
        return (
          <div key={id} className={`gt-cell gt-${id}`} data-col={id} data-empty={q === 0 ? '1' : undefined}>
            <DepthBar percent={(q / most[id]) * 100} />
            {q > 0 && <span>{q}</span>}
          </div>
        );
      }
      case 'odd':
        return (
          <div
            key={id}
            className="gt-cell gt-odd"
            data-col="odd"
            data-state={r.mine ? `mine-${r.mine.side}` : r.odd === LAST_ODD ? 'ltp' : 'none'}
          >
            {r.mine ? <span className="gt-odd-mine">{r.mine.size}</span> : r.odd}
          </div>
        );
      case 'vol':
        return (
          <div
            key={id}
            className="gt-cell gt-vol"
            data-col="vol"
            data-dir={r.vol > 0 ? (zoneOf(r.odd) === 'up' ? 'up' : 'dn') : undefined}
          >
            {r.vol > 0 ? r.vol : ''}
          </div>
        );
      case 'bar':
        return <div key={id} className="gt-cell gt-barcell" data-col="bar" data-zone={zoneOf(r.odd)} />;
    }
  };

  return (
    <div data-preview="">
      <div className="gt-grid gt-colhdr" style={{ gridTemplateColumns: grid }}>
        {cols.map((id) => (
          <div key={id} className="gt-cell" data-col={id}>
            {header(id)}
          </div>
        ))}
      </div>
      {shown.map((r) => (
        <div key={r.odd} className="gt-grid gt-row" data-odd={r.odd} style={{ gridTemplateColumns: grid, height: rowHeight }}>
          {cols.map((id) => cell(id, r))}
        </div>
      ))}
    </div>
  );
}

interface SkinPreviewProps extends LadderPreviewProps {
  vars: Record<string, string>;
}

/** A small ladder window in the skin: title bar, selection header, stake strip and the sample grid. */
export function LadderSkinPreview({ vars, ...grid }: SkinPreviewProps) {
  const t = useTexts().ladderConfig.skin;
  return (
    <div className="classic" style={{ maxWidth: 280, ...(vars as CSSProperties) }} data-skin-preview="">
      <div className="gt-window">
        <div className="gt-titlebar">{t.previewLadder}</div>
        <div className="gt-selhdr">
          <div className="gt-selhdr-row gt-selhdr-money">
            <span className="gt-selhdr-name">{t.previewSelecao}</span>
            <span className="gt-pl" data-sign="up">
              +184,20
            </span>
            <span className="gt-pl-arrow">·</span>
            <span className="gt-pl" data-sign="dn">
              -62,00
            </span>
          </div>
        </div>
        <div className="gt-stakes">
          {[10, 50, 100].map((n, i) => (
            <button key={n} type="button" className="gt-btn" tabIndex={-1} data-on={i === 0 ? '1' : undefined}>
              {n}
            </button>
          ))}
        </div>
        <LadderPreview {...grid} />
      </div>
    </div>
  );
}
