/** Exchange refusal texts that change what the ladder does, read case-insensitively. */
import type { LadderAvisosTexts } from '@app/texts/shape';
import { centsUp } from '@ladder/math/numbers';
import { MIN_ORDER_SHARES } from './minimum';

const TICK_WORDS = /(invalid[ _]price|invalid[ _]tick|tick[ _]size|minimum[ _]tick)/i;

/** The order's price is off the market's tick grid. */
export function isTickError(text: string): boolean {
  const t = text.toLowerCase();
  return TICK_WORDS.test(t) || (t.includes('price') && t.includes('not valid'));
}

const QUOTED_SIZE = /\bsize \((\d+(?:\.\d+)?)\)/i;

export function minimumRefusalText(text: string, isSell: boolean, texts: LadderAvisosTexts): string | null {
  if (!/lower than the minimum/i.test(text)) return null;
  const m = QUOTED_SIZE.exec(text);
  const clause = m ? texts.recusaQuanto(m[1]) : '';
  return isSell ? texts.recusaVenda(clause, MIN_ORDER_SHARES) : texts.recusaCompra(clause, MIN_ORDER_SHARES);
}

export function duplicateRefusalText(text: string, texts: LadderAvisosTexts): string | null {
  return /duplicat/i.test(text) ? texts.ordemDuplicada : null;
}

export function crossRefusalText(text: string, texts: LadderAvisosTexts): string | null {
  return /crosses the book/i.test(text) ? texts.recusaCruzamento : null;
}

export interface BalanceBreakdown {
  saldo: number;
  emOrdens: number;
  pedido: number | null;
  falta: number | null;
}

/** Amounts in the refusal are in units of 10⁻⁶ USDC. */
const UNITS = 1e6;

function amountAfter(text: string, label: RegExp): number | null {
  const m = label.exec(text);
  return m ? Number(m[1]) / UNITS : null;
}

export function isBalanceRefusal(text: string): boolean {
  return /not enough balance|balance is not enough/i.test(text);
}

/** The balance, the sum in open orders, the order's cost with its fee, and what is missing. */
export function balanceRefusalBreakdown(text: string): BalanceBreakdown | null {
  const saldo = amountAfter(text, /\bbalance:\s*(\d+)/i);
  if (saldo === null) return null;
  const emOrdens = amountAfter(text, /sum of active orders:\s*(\d+)/i) ?? 0;
  const amount = amountAfter(text, /order amount[^\d:]*:\s*(\d+)/i);
  const fee = /order amount\s*\(inc/i.test(text) ? 0 : (amountAfter(text, /fee estimate:\s*(\d+)/i) ?? 0);
  const pedido = amount === null ? null : amount + fee;
  const falta = pedido === null ? null : Math.max(0, pedido + emOrdens - saldo);
  return { saldo, emOrdens, pedido, falta };
}

/** Shares stuck in the trader's resting sells and how many sells hold them (given by exits). */
export interface StuckShares {
  cotas: number;
  vendas: number;
}

export interface BalanceToast {
  titulo: string;
  texto: string;
  falta: number | null;
}

export function balanceRefusalToast(
  text: string,
  presas: StuckShares | undefined,
  texts: LadderAvisosTexts,
): BalanceToast | null {
  if (!isBalanceRefusal(text)) return null;
  const b = balanceRefusalBreakdown(text);
  if (!b) return null;
  const t = texts.saldo;
  const parts = [b.falta !== null && b.falta > 0 ? t.faltam(centsUp(b.falta)) : t.insuficiente];
  if (presas && presas.cotas > 0) parts.push(t.presas(presas.cotas, presas.vendas));
  else if (b.emOrdens > 0) parts.push(t.reservado(b.emOrdens));
  return { titulo: presas ? t.tituloSaida : t.titulo, texto: parts.join(' · '), falta: b.falta };
}
