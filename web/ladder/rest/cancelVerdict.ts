import { currentTexts } from '@app/texts';
import { parseCancelAnswer } from './records';

/** How one cancellation ended, as far as the answer says. */
export interface CancelVerdict {
  id: string;
  ok: boolean;
  /** The reason, empty when ok. */
  motivo: string;
  forma: 'explicita' | 'silencio' | 'desconhecida' | 'erro' | 'sonda';
}

const sameId = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/** Reads what a cancellation answer says of one id. */
export function parseCancelResponse(id: string, answer: unknown): CancelVerdict {
  const texts = currentTexts().ladder;
  const a = parseCancelAnswer(answer);
  const refused = a.not_canceled && Object.entries(a.not_canceled).find(([key]) => sameId(key, id));
  if (refused) return { id, ok: false, motivo: refused[1] || texts.recusadoSemMotivo, forma: 'explicita' };
  if (a.canceled) {
    return a.canceled.some((c) => sameId(c, id))
      ? { id, ok: true, motivo: '', forma: 'explicita' }
      : { id, ok: false, motivo: texts.cancelamentoNaoConfirmado, forma: 'silencio' };
  }
  return { id, ok: true, motivo: '', forma: 'desconhecida' };
}
