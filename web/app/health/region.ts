/**
 * The trader's region verdict from the exchange's region check, shared by all
 * windows; a verdict no check has confirmed for 15 minutes is forgotten.
 */
import { useEffect } from 'react';
import { logDiag } from '@app/diag';
import { SITE_URL } from '@app/endpoints';
import { withTimeout } from '@app/fetchWithTimeout';
import { isRecord } from '@app/guards';
import { createPrefStore } from '@app/prefs';
import { currentLocale } from '@app/texts';
import { HEALTH } from './constants';
import './diagTags';

export type RegionLevel = 'liberado' | 'soNoSite' | 'soFechar' | 'bloqueado';

/** The region check's answer. */
export interface GeoblockAnswer {
  blocked: boolean;
  country?: string;
  region?: string;
}

export interface RegionVerdict {
  /** Empty while no verdict is known. */
  nivel: RegionLevel | '';
  pais: string;
  regiao: string;
  /** Time of the last successful check, ms since the epoch. */
  em: number;
}

const LEVELS: readonly string[] = ['liberado', 'soNoSite', 'soFechar', 'bloqueado'];
const EMPTY: RegionVerdict = { nivel: '', pais: '', regiao: '', em: 0 };
const str = (v: unknown) => (typeof v === 'string' ? v : '');

export const regionStore = createPrefStore<RegionVerdict>('velatrix_regiao', EMPTY, (s) => {
  if (!isRecord(s)) return EMPTY;
  const nivel = LEVELS.includes(str(s.nivel)) ? (s.nivel as RegionLevel) : '';
  const em = typeof s.em === 'number' && Number.isFinite(s.em) ? s.em : 0;
  return { nivel, pais: str(s.pais), regiao: str(s.regiao), em };
});

const BLOCKED_COUNTRIES = ['IR', 'SY', 'CU', 'KP'];
const BLOCKED_UA_REGIONS = ['43', '14', '09'];
const SITE_ONLY = ['IE', 'JP', 'NL', 'KR', 'MT'];

/** The answer as a `GeoblockAnswer`, or null when it is out of format (no boolean `blocked`). */
export function readGeoblock(v: unknown): GeoblockAnswer | null {
  if (!isRecord(v) || typeof v.blocked !== 'boolean') return null;
  return { blocked: v.blocked, country: str(v.country), region: str(v.region) };
}

export function classifyRegion(a: GeoblockAnswer): RegionLevel {
  if (!a.blocked) return 'liberado';
  const country = str(a.country).toUpperCase();
  const region = str(a.region).toUpperCase().replace(/^UA-/, '');
  if (BLOCKED_COUNTRIES.includes(country) || (country === 'UA' && BLOCKED_UA_REGIONS.includes(region))) return 'bloqueado';
  if (SITE_ONLY.includes(country)) return 'soNoSite';
  return 'soFechar';
}

export function isRegionRestricted(v: { nivel: RegionVerdict['nivel'] } | null | undefined): boolean {
  return v?.nivel === 'soFechar' || v?.nivel === 'bloqueado';
}

/** "Brasil (BR)"; the bare code where the locale has no other name for it; "?" for none. */
export function regionDisplayName(code: string, locale: string = currentLocale()): string {
  if (!code) return '?';
  try {
    const name = new Intl.DisplayNames([locale], { type: 'region' }).of(code);
    return name && name.toUpperCase() !== code.toUpperCase() ? `${name} (${code})` : code;
  } catch {
    return code;
  }
}

const pair = (pais: string, nivel: string, empty: string) => `${pais || empty}:${nivel || empty}`;

let inFlight = false;
let lastFailureLog: number | null = null;

function failed(motivo: string, now: number): void {
  if (lastFailureLog === null || now - lastFailureLog >= HEALTH.regionFailureLogMs) {
    lastFailureLog = now;
    logDiag('regiao.falhou', { motivo: motivo.slice(0, HEALTH.reasonMax) });
  }
  const v = regionStore.read();
  if (v.nivel && now - v.em > HEALTH.regionStaleMs) {
    logDiag('regiao.expirou', { era: pair(v.pais, v.nivel, '?'), haMin: Math.round((now - v.em) / 60_000) });
    regionStore.save({ ...v, nivel: '' });
  }
}

class CheckFailure extends Error {}

/** One region check; never fails. Unforced checks keep a minute's gap from the last success in any window. */
export async function refreshRegion(force = false): Promise<void> {
  if (inFlight) return;
  if (!force && Date.now() - regionStore.read().em < HEALTH.regionMinGapMs) return;
  inFlight = true;
  try {
    const answer = await withTimeout(HEALTH.regionTimeoutMs, async (signal) => {
      const res = await fetch(`${SITE_URL}${HEALTH.regionPath}`, { cache: 'no-store', signal });
      if (!res.ok) throw new CheckFailure(`http ${res.status}`);
      let body: unknown;
      try {
        body = await res.json();
      } catch {
        throw new CheckFailure('resposta fora do formato');
      }
      const a = readGeoblock(body);
      if (!a) throw new CheckFailure('resposta fora do formato');
      return a;
    });
    const now = Date.now();
    const nivel = classifyRegion(answer);
    const pais = str(answer.country).trim().toUpperCase();
    const regiao = str(answer.region).trim();
    const old = regionStore.read();
    if (old.nivel !== nivel || old.pais !== pais)
      logDiag('regiao', { de: pair(old.pais, old.nivel, '?'), para: `${pais}:${nivel}`, regiao });
    regionStore.save({ nivel, pais, regiao, em: now });
  } catch (err) {
    failed(err instanceof Error ? err.message : String(err), Date.now());
  } finally {
    inFlight = false;
  }
}

/** Called by the ladder with an order error: a regional refusal forces a check. */
export function noteRegionError(error: unknown): void {
  const t = (error instanceof Error ? error.message : String(error)).toLowerCase();
  if (t.includes('restricted in your region') || t.includes('/geoblock')) void refreshRegion(true);
}

let pollStarted = false;

/** Starts this window's region poll once. */
export function startRegionPoll(): void {
  if (pollStarted) return;
  pollStarted = true;
  void refreshRegion();
  setInterval(() => void refreshRegion(), HEALTH.regionPollMs);
  window.addEventListener('focus', () => void refreshRegion());
}

/** The known verdict, or null while none is known; starts the window's poll on first use. */
export function useRegionStatus(): Omit<RegionVerdict, 'em'> | null {
  useEffect(startRegionPoll, []);
  const v = regionStore.use().value;
  return v.nivel ? { nivel: v.nivel, pais: v.pais, regiao: v.regiao } : null;
}
