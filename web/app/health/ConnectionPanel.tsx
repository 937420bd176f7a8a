import { useEffect, useState } from 'react';
import { centralPaths, clobPaths } from '@app/apiPaths';
import { dataRoute } from '@app/dataRoute';
import { CLOB_REST_URL } from '@app/endpoints';
import { defaultApiBase } from '@app/serverChoice';
import { useTexts } from '@app/texts';
import { HEALTH, HEALTH_COLORS, type HealthLevel } from './constants';
import { useExchangeStatus } from './exchangeStatus';
import {
  bookLevel,
  clobLevel,
  clobMedian,
  headline,
  latencyLevel,
  measureLatency,
  regionLevel,
  sparklinePaths,
  SPARK_HEIGHT,
  SPARK_WIDTH,
  statusLevel,
  type Sample,
} from './latency';
import { regionDisplayName, useRegionStatus } from './region';

/** Measures the CLOB every 3 s and the vendor's default server every 15 s while mounted. */
function useMeasurements(): { clob: Sample[]; central: Sample | undefined } {
  const [clob, setClob] = useState<Sample[]>([]);
  const [central, setCentral] = useState<Sample | undefined>(undefined);
  useEffect(() => {
    let live = true;
    const clobUrl = `${CLOB_REST_URL}${clobPaths.time()}`;
    const sampleClob = async () => {
      const s = await measureLatency(clobUrl);
      if (live) setClob((list) => [...list, s].slice(-HEALTH.clobSamplesKept));
    };
    const sampleCentral = async () => {
      const s = await measureLatency(`${defaultApiBase()}${centralPaths.authTime()}`);
      if (live) setCentral(s);
    };
    // The first request opens the connection; only the ones after it measure it.
    void measureLatency(clobUrl).then(() => (live ? sampleClob() : undefined));
    void sampleCentral();
    const a = setInterval(() => void sampleClob(), HEALTH.clobSampleMs);
    const b = setInterval(() => void sampleCentral(), HEALTH.centralSampleMs);
    return () => {
      live = false;
      clearInterval(a);
      clearInterval(b);
    };
  }, []);
  return { clob, central };
}

function Dot({ level, size }: { level: HealthLevel; size: number }) {
  return (
    <span
      data-level={level}
      className="inline-block shrink-0 rounded-full"
      style={{ width: size, height: size, background: HEALTH_COLORS[level] }}
    />
  );
}

/** The connection tab: one headline, the CLOB's latency with its sparkline, and a row per reading. */
export function ConnectionPanel() {
  const t = useTexts();
  const c = t.config.conexao;
  const status = useExchangeStatus();
  const region = useRegionStatus();
  const { clob, central } = useMeasurements();
  const route = dataRoute();

  const clobLvl = clobLevel(clob);
  const levels = {
    polymarket: clobLvl,
    status: statusLevel(status.estado),
    regiao: regionLevel(region),
    book: bookLevel(route),
    catalogo: latencyLevel(central),
  };
  const top = headline(levels, c);
  const latest = clob.length ? clob[clob.length - 1] : undefined;
  const median = clobMedian(clob);
  const shown = (s: Sample | undefined) => (s === undefined ? c.medindo : s === null ? c.semResposta : `${s} ms`);
  const statusValue =
    c.status[status.estado] +
    ((status.estado === 'instavel' || status.estado === 'fora') && status.incidente ? ` · ${status.incidente}` : '');
  const regionValue = !region
    ? c.regiaoConsultando
    : `${regionDisplayName(region.pais)} · ${
        region.nivel === 'bloqueado' ? t.regiao.bloqueado : region.nivel === 'soFechar' ? t.regiao.soFechar : c.regiaoLiberada
      }`;

  const rows: { id: string; level: HealthLevel; label: string; value: string }[] = [];
  if (route === 'indirect') rows.push({ id: 'book', level: levels.book, label: c.book, value: c.bookServidor });
  rows.push({ id: 'status', level: levels.status, label: c.statusOficial, value: statusValue });
  rows.push({ id: 'regiao', level: levels.regiao, label: c.regiao, value: regionValue });
  rows.push({ id: 'catalogo', level: levels.catalogo, label: c.catalogo, value: shown(central) });

  return (
    <div className="flex flex-col gap-3 text-sm" data-connection-panel>
      <div className="flex items-center gap-2 rounded border border-white/10 p-3 font-semibold" data-headline={top.level}>
        <Dot level={top.level} size={10} />
        <span>{top.text}</span>
      </div>
      <div className="rounded border border-white/10 p-3" data-row="polymarket">
        <div className="flex items-baseline justify-between">
          <span>{c.polymarket}</span>
          <span data-latest style={{ color: HEALTH_COLORS[latencyLevel(latest)] }} className="font-mono">
            {shown(latest)}
          </span>
        </div>
        <svg
          width={SPARK_WIDTH}
          height={SPARK_HEIGHT}
          viewBox={`0 0 ${SPARK_WIDTH} ${SPARK_HEIGHT}`}
          className="mt-2 block max-w-full"
        >
          <line x1="0" x2={SPARK_WIDTH} y1="55.5" y2="55.5" stroke="currentColor" strokeOpacity="0.15" strokeWidth="1" />
          {sparklinePaths(clob).map((d, i) => (
            <path key={i} d={d} fill="none" stroke={HEALTH_COLORS[clobLvl]} strokeWidth="1.5" />
          ))}
        </svg>
        <div className="mt-1 flex justify-between text-xs text-muted-foreground">
          <span>{c.grafico}</span>
          {median !== null && <span data-median>{c.mediana(median)}</span>}
        </div>
      </div>
      <div className="flex flex-col gap-1.5">
        {rows.map((r) => (
          <div key={r.id} data-row={r.id} className="flex items-center gap-2">
            <Dot level={r.level} size={8} />
            <span className="min-w-32">{r.label}</span>
            <span className="text-muted-foreground" data-value>
              {r.value}
            </span>
          </div>
        ))}
      </div>
      <p className="text-xs text-muted-foreground">{c.assinadaAqui}</p>
    </div>
  );
}
