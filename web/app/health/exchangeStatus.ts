/**
 * The exchange's state: its public status page, polled per window, sharpened
 * by the exchange's own refusals of the trader's orders, which every window
 * shares through a preference store.
 */
import { useEffect, useState, useSyncExternalStore } from 'react';
import { logDiag } from '@app/diag';
import { STATUS_URL } from '@app/endpoints';
import { withTimeout } from '@app/fetchWithTimeout';
import { isRecord } from '@app/guards';
import { createPrefStore } from '@app/prefs';
import type { Texts } from '@app/texts/shape';
import type { ExchangeState } from '@app/texts/appIds';
import { HEALTH } from './constants';
import './diagTags';

export interface ExchangeStatus {
  estado: ExchangeState;
  /** The incident behind the state, at most 120 characters, or empty. */
  incidente: string;
  /** "fora" because the exchange refused one of the trader's orders just now. */
  nosso: boolean;
}

/** What is read of the status page: `page.status` and `activeIncidents`. */
export interface StatusPageSummary {
  page?: { status?: unknown };
  activeIncidents?: unknown;
}

const UNKNOWN: ExchangeStatus = { estado: 'desconhecido', incidente: '', nosso: false };

const text = (v: unknown) => (typeof v === 'string' ? v : v == null ? '' : String(v));
const cut = (s: string, n: number) => s.slice(0, n);

/** Is the exchange reported down or unstable? */
export const exchangeInTrouble = (s: ExchangeStatus): boolean => s.estado === 'fora' || s.estado === 'instavel';

/** The help under a troubled state's name: whose trouble it is, and the incident when one is reported. */
export function exchangeTroubleHelp(s: ExchangeStatus, t: Texts['corretora']): string[] {
  const lines = exchangeInTrouble(s) ? [s.nosso ? t.ajudaNossa : t.ajuda] : [];
  if (s.incidente) lines.push(t.incidente(s.incidente));
  return lines;
}

/** The state a summary gives. */
export function summarizeStatus(summary: unknown): ExchangeStatus {
  if (!isRecord(summary)) return UNKNOWN;
  const page = isRecord(summary.page) ? summary.page : {};
  const status = text(page.status).toUpperCase();
  if (!status) return UNKNOWN;
  const incidents = Array.isArray(summary.activeIncidents) ? summary.activeIncidents.filter(isRecord) : [];
  const major = incidents.find((i) => text(i.impact).toUpperCase() === 'MAJOROUTAGE');
  if (major) return { estado: 'fora', incidente: cut(text(major.name), HEALTH.incidentMax), nosso: false };
  if (status === 'HASISSUES' || status === 'UNDERMAINTENANCE' || incidents.length > 0) {
    return { estado: 'instavel', incidente: cut(text(incidents[0]?.name), HEALTH.incidentMax), nosso: false };
  }
  return { estado: 'ok', incidente: '', nosso: false };
}

// The shared record of the last refusal.
export const refusalStore = createPrefStore<{ recusaEm: number }>('velatrix_pm_recusa', { recusaEm: 0 }, (stored) => {
  const at = isRecord(stored) ? stored.recusaEm : 0;
  return { recusaEm: typeof at === 'number' && Number.isFinite(at) ? at : 0 };
});

const REFUSAL_PHRASES = [
  'trading is disabled',
  'market is not accepting orders',
  'service unavailable',
  'temporarily unavailable',
];

/** Is this order error the exchange telling it is down? */
export function isExchangeDownText(errorText: string): boolean {
  const t = errorText.toLowerCase();
  return REFUSAL_PHRASES.some((p) => t.includes(p));
}

/** Called by the ladder with the text of an order error after a failed buy or sell. */
export function noteExchangeRefusal(errorText: string, now: number = Date.now()): void {
  const t = text(errorText);
  if (!isExchangeDownText(t)) return;
  const previous = refusalStore.read().recusaEm;
  if (!(now - previous < HEALTH.refusalMemoryMs)) logDiag('corretora.fora', { motivo: cut(t, HEALTH.reasonMax) });
  refusalStore.save({ recusaEm: now });
}

/** The poll's state with a recent refusal laid over it. */
export function withRefusal(polled: ExchangeStatus, recusaEm: number, now: number): ExchangeStatus {
  if (polled.estado !== 'fora' && now - recusaEm < HEALTH.refusalMemoryMs)
    return { estado: 'fora', incidente: polled.incidente, nosso: true };
  return polled;
}

// The window's poll: one per window, from the first use, for the window's life.
let polled: ExchangeStatus = UNKNOWN;
let started = false;
let inFlight = false;
const listeners = new Set<() => void>();

async function pollOnce(): Promise<void> {
  if (inFlight) return;
  inFlight = true;
  try {
    const summary = await withTimeout(HEALTH.statusTimeoutMs, async (signal) => {
      const res = await fetch(`${STATUS_URL}${HEALTH.statusPath}`, { cache: 'no-store', signal });
      if (!res.ok) throw new Error(`http ${res.status}`);
      return (await res.json()) as unknown;
    });
    const next = summarizeStatus(summary);
    if (next.estado !== polled.estado)
      logDiag('polymarket.status', { de: polled.estado, para: next.estado, incidente: next.incidente });
    if (next.estado !== polled.estado || next.incidente !== polled.incidente) {
      polled = next;
      for (const l of listeners) l();
    }
  } catch {
    // The status page is advisory: a failed read keeps the last state.
  } finally {
    inFlight = false;
  }
}

/** Starts this window's status poll once; later calls do nothing. */
export function startStatusPoll(): void {
  if (started) return;
  started = true;
  void pollOnce();
  setInterval(() => void pollOnce(), HEALTH.statusPollMs);
  window.addEventListener('focus', () => void pollOnce());
}

/** The polled state alone, for code outside views. */
export function polledExchangeStatus(): ExchangeStatus {
  return polled;
}

function subscribe(l: () => void) {
  listeners.add(l);
  return () => listeners.delete(l);
}

/** The exchange's state; starts the window's poll on first use. */
export function useExchangeStatus(): ExchangeStatus {
  useEffect(startStatusPoll, []);
  const state = useSyncExternalStore(subscribe, polledExchangeStatus);
  const { recusaEm } = refusalStore.use().value;
  // The overlay ends by itself: a view nothing else redraws still leaves "fora" when the refusal ages out.
  const [, setTick] = useState(0);
  const remaining = recusaEm + HEALTH.refusalMemoryMs - Date.now();
  useEffect(() => {
    if (remaining <= 0) return;
    const id = setTimeout(() => setTick((n) => n + 1), remaining);
    return () => clearTimeout(id);
  }, [recusaEm, remaining > 0]); // eslint-disable-line react-hooks/exhaustive-deps
  return withRefusal(state, recusaEm, Date.now());
}
