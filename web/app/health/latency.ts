/** Connection measurements and the one-glance summary of every health reading. */
import { withTimeout } from '@app/fetchWithTimeout';
import type { Texts } from '@app/texts';
import type { ExchangeState } from '@app/texts/appIds';
import { HEALTH, SEVERITY, type HealthLevel } from './constants';
import type { RegionVerdict } from './region';

/** A sample: whole milliseconds, or null when no 2xx answer came. */
export type Sample = number | null;

/** GET with the cache bypassed, the body read to its end; elapsed whole ms, or null. */
export async function measureLatency(url: string, timeoutMs = HEALTH.latencyTimeoutMs): Promise<Sample> {
  const start = performance.now();
  try {
    return await withTimeout(timeoutMs, async (signal) => {
      const res = await fetch(url, { cache: 'no-store', signal });
      await res.arrayBuffer();
      return res.ok ? Math.round(performance.now() - start) : null;
    });
  } catch {
    return null;
  }
}

/** `undefined`: not measured yet. */
export function latencyLevel(ms: Sample | undefined): HealthLevel {
  if (ms === undefined) return 'neutro';
  if (ms === null || ms >= HEALTH.latencyProblemMs) return 'problema';
  if (ms >= HEALTH.latencyAttentionMs) return 'atencao';
  return 'ok';
}

export function medianOf(values: readonly number[]): number | null {
  if (!values.length) return null;
  const s = [...values].sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : Math.round((s[mid - 1] + s[mid]) / 2);
}

const successes = (samples: readonly Sample[]) => samples.filter((s): s is number => s !== null);

export function clobLevel(samples: readonly Sample[]): HealthLevel {
  if (!samples.length) return 'neutro';
  const ok = successes(samples);
  if (samples.length - ok.length > samples.length / 2) return 'problema';
  return latencyLevel(medianOf(ok) ?? null);
}

export function clobMedian(samples: readonly Sample[]): number | null {
  return medianOf(successes(samples));
}

export const HEALTH_ROWS = ['polymarket', 'status', 'regiao', 'book', 'catalogo'] as const;
export type HealthRow = (typeof HEALTH_ROWS)[number];

export const statusLevel = (e: ExchangeState): HealthLevel =>
  (({ ok: 'ok', instavel: 'atencao', fora: 'problema', desconhecido: 'neutro' }) as const)[e];

export function regionLevel(v: Pick<RegionVerdict, 'nivel'> | null): HealthLevel {
  if (!v?.nivel) return 'neutro';
  return v.nivel === 'bloqueado' ? 'problema' : v.nivel === 'soFechar' ? 'atencao' : 'ok';
}

export const bookLevel = (route: 'direct' | 'indirect'): HealthLevel => (route === 'indirect' ? 'atencao' : 'neutro');

/** The worst row wins; the first row at that level names it. */
export function headline(
  levels: Readonly<Record<HealthRow, HealthLevel>>,
  t: Texts['config']['conexao'],
): { level: HealthLevel; text: string } {
  const level = SEVERITY.find((l) => HEALTH_ROWS.some((r) => levels[r] === l)) ?? 'neutro';
  if (level === 'problema' || level === 'atencao') {
    const row = HEALTH_ROWS.find((r) => levels[r] === level)!;
    return { level, text: t.topo[row][level === 'atencao' ? 0 : 1] };
  }
  return { level, text: level === 'ok' ? t.geral.ok : t.geral.neutro };
}

export const SPARK_WIDTH = 300;
export const SPARK_HEIGHT = 56;

/** The sparkline's segments as SVG path texts; a failed sample breaks the line. */
export function sparklinePaths(samples: readonly Sample[], kept = HEALTH.clobSamplesKept): string[] {
  const ok = successes(samples);
  const top = 1.15 * Math.max(HEALTH.latencyAttentionMs, ...ok);
  const step = SPARK_WIDTH / (kept - 1);
  const n = samples.length;
  const paths: string[] = [];
  let current: string[] = [];
  samples.forEach((v, i) => {
    if (v === null) {
      if (current.length) paths.push(current.join(' '));
      current = [];
      return;
    }
    const x = ((kept - n + i) * step).toFixed(1);
    const y = (SPARK_HEIGHT - (v / top) * SPARK_HEIGHT).toFixed(1);
    current.push(`${current.length ? 'L' : 'M'}${x} ${y}`);
  });
  if (current.length) paths.push(current.join(' '));
  return paths;
}
