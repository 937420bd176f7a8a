/**
 * How a cancellation ended and what an order read back says of it. Pure: no
 * window state, no I/O. The ladder's cancel flow and the user channel read
 * these verdicts.
 */
import type { LadderAvisosTexts } from '@app/texts/shape';
import { toNumber } from '@ladder/math/numbers';
import type { CancelVerdict } from '@ladder/rest/cancelVerdict';

export type { CancelVerdict };

export interface OrderTruth {
  estado: 'viva' | 'morta' | 'desconhecida';
  /** Upper-case status text, empty when none. */
  status: string;
  casado: number | null;
  original: number | null;
}

export interface ProbeVerdict {
  tipo: 'cancelada' | 'cheia' | 'parcial' | 'sem-resposta';
  casado: number;
  original: number;
}

/** Refusal reasons saying the order is already finished. */
export const TERMINAL_REFUSALS = [
  'already canceled',
  'already cancelled',
  'already matched',
  'already filled',
  'is filled',
  'foi cancelad',
  'ja casou',
  'já casou',
  'ja preenchid',
  'já preenchid',
] as const;

/** Refusal reasons saying the exchange does not know the order (yet). */
export const NOT_FOUND_REFUSALS = [
  'not found',
  'does not exist',
  'no such',
  'unknown order',
  'nao encontrad',
  'não encontrad',
] as const;

const reasonHas = (v: CancelVerdict, patterns: readonly string[]) => {
  const reason = v.motivo.toLowerCase();
  return patterns.some((p) => reason.includes(p));
};

export function countCancelForms(verdicts: readonly CancelVerdict[]): Partial<Record<CancelVerdict['forma'], number>> {
  const out: Partial<Record<CancelVerdict['forma'], number>> = {};
  for (const v of verdicts) out[v.forma] = (out[v.forma] ?? 0) + 1;
  return out;
}

export function isTerminalCancelRefusal(v: CancelVerdict): boolean {
  return !v.ok && v.forma === 'explicita' && reasonHas(v, TERMINAL_REFUSALS);
}

export function isCancelRetryWorthy(v: CancelVerdict): boolean {
  if (v.ok) return false;
  return v.forma === 'silencio' || (v.forma === 'explicita' && reasonHas(v, NOT_FOUND_REFUSALS));
}

/** The verdicts whose order may still rest in the book. */
export function stillNotCancelled(verdicts: readonly CancelVerdict[]): CancelVerdict[] {
  return verdicts.filter((v) => !v.ok && !isTerminalCancelRefusal(v));
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

function amount(v: unknown): number | null {
  if (v === undefined || v === null || v === '') return null;
  const n = toNumber(v);
  return Number.isFinite(n) ? n : null;
}

/** What an order read back says: finished, still resting, or unknown. */
export function orderTruth(reply: unknown): OrderTruth {
  const order = isObject(reply) && isObject(reply.order) ? reply.order : reply;
  if (!isObject(order) || typeof order.status !== 'string' || order.status.trim() === '') {
    return { estado: 'desconhecida', status: '', casado: null, original: null };
  }
  const status = order.status.trim().toUpperCase();
  const casado = amount(order.size_matched);
  const original = amount(order.original_size) ?? amount(order.size);
  const has = (...words: string[]) => words.some((w) => status.includes(w));
  // UNMATCHED contains MATCHED, and both mean the order is over.
  const estado = has('CANCEL', 'INVALID', 'EXPIRED', 'UNMATCHED', 'MATCHED', 'FILLED')
    ? 'morta'
    : has('LIVE', 'OPEN', 'DELAYED')
      ? 'viva'
      : 'desconhecida';
  return { estado, status, casado, original };
}

export function cancelProbeVerdict(t: OrderTruth): ProbeVerdict {
  const casado = t.casado ?? 0;
  const original = t.original ?? 0;
  if (t.estado === 'morta') {
    const full = (t.status.includes('MATCHED') || t.status.includes('FILLED')) && !t.status.includes('UNMATCHED');
    return { tipo: full ? 'cheia' : 'cancelada', casado, original };
  }
  if (t.estado === 'viva' && original > 0) {
    return { tipo: original - casado > 1e-6 ? 'parcial' : 'cheia', casado, original };
  }
  return { tipo: 'sem-resposta', casado, original };
}

export function isTerminalVerdict(v: ProbeVerdict): boolean {
  return v.tipo === 'cancelada' || v.tipo === 'cheia';
}

// Shares in these notices are always written the Brazilian way, whatever the language.
const sharesFormat = new Intl.NumberFormat('pt-BR', { maximumFractionDigits: 2, useGrouping: false });
const shares = (x: number) => sharesFormat.format(Math.round(x * 100) / 100);

export interface ProbeToast {
  titulo: string;
  texto: string;
  erro: boolean;
}

export function cancelProbeToast(verdicts: readonly ProbeVerdict[], texts: LadderAvisosTexts): ProbeToast | null {
  const t = texts.sondaCancel;
  const partial = verdicts.filter((v) => v.tipo === 'parcial');
  if (partial.length === 1) {
    const [p] = partial as [ProbeVerdict];
    return { titulo: t.parcialTitulo, texto: t.parcial(shares(p.casado), shares(p.original)), erro: true };
  }
  if (partial.length > 1) return { titulo: t.parcialTitulo, texto: t.parciais(partial.length), erro: true };
  if (verdicts.length > 0 && verdicts.every((v) => v.tipo === 'cheia')) {
    return { titulo: t.cheiaTitulo, texto: verdicts.length === 1 ? t.cheia : t.cheias(verdicts.length), erro: false };
  }
  if (verdicts.some((v) => v.tipo === 'sem-resposta')) {
    return { titulo: t.semRespostaTitulo, texto: t.semResposta, erro: true };
  }
  return null;
}

export const PROBE_MAX = 8;
export const PROBE_AFTER_CONFIRM_MS = 3_000;
export const PROBE_AGAIN_MS = 10_000;

/** Orders worth reading back now: confirmed at least 3 s ago, not probed in the last 10 s, at most 8. */
export function pickOrdersToProbe(
  list: readonly { id: string; confirmadaEm: number }[],
  probeTimes: ReadonlyMap<string, number>,
  now: number,
): string[] {
  const out: string[] = [];
  for (const o of list) {
    if (out.length >= PROBE_MAX) break;
    if (now - o.confirmadaEm < PROBE_AFTER_CONFIRM_MS) continue;
    const probed = probeTimes.get(o.id);
    if (probed !== undefined && now - probed < PROBE_AGAIN_MS) continue;
    out.push(o.id);
  }
  return out;
}
