/** Periods, time-outs and bounds of the health readings, in one table; tests shorten them. */
export const HEALTH = {
  statusPath: '/summary.json',
  regionPath: '/api/geoblock',
  statusPollMs: 60_000,
  statusTimeoutMs: 8_000,
  refusalMemoryMs: 180_000,
  regionPollMs: 300_000,
  regionMinGapMs: 60_000,
  regionStaleMs: 900_000,
  regionTimeoutMs: 8_000,
  regionFailureLogMs: 300_000,
  clobSampleMs: 3_000,
  clobSamplesKept: 40,
  centralSampleMs: 15_000,
  latencyTimeoutMs: 5_000,
  latencyAttentionMs: 500,
  latencyProblemMs: 1_200,
  incidentMax: 120,
  reasonMax: 80,
};

export type HealthLevel = 'ok' | 'atencao' | 'problema' | 'neutro';

export const HEALTH_COLORS: Readonly<Record<HealthLevel, string>> = {
  ok: '#22c55e',
  atencao: '#f59e0b',
  problema: '#ef4444',
  neutro: '#9ca3af',
};

/** Worst first. */
export const SEVERITY: readonly HealthLevel[] = ['problema', 'atencao', 'ok', 'neutro'];
