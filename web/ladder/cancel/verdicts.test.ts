import { describe, expect, it } from 'vitest';
import { TEXTS_EN, TEXTS_PT } from '@app/texts';
import {
  NOT_FOUND_REFUSALS,
  TERMINAL_REFUSALS,
  cancelProbeToast,
  cancelProbeVerdict,
  countCancelForms,
  isCancelRetryWorthy,
  isTerminalCancelRefusal,
  isTerminalVerdict,
  orderTruth,
  pickOrdersToProbe,
  stillNotCancelled,
  type CancelVerdict,
  type ProbeVerdict,
} from './verdicts';

const refused = (motivo: string): CancelVerdict => ({ id: '0x1', ok: false, motivo, forma: 'explicita' });

describe('refusal patterns', () => {
  const shout = (p: string) => `Order ${p.toUpperCase()} here`;
  it.each(TERMINAL_REFUSALS.flatMap((p) => [p, shout(p)]))('terminal: %s', (reason) => {
    expect(isTerminalCancelRefusal(refused(reason))).toBe(true);
    expect(isCancelRetryWorthy(refused(reason))).toBe(false);
    expect(stillNotCancelled([refused(reason)])).toEqual([]);
  });
  it.each(NOT_FOUND_REFUSALS.flatMap((p) => [p, shout(p)]))('not found: %s', (reason) => {
    expect(isCancelRetryWorthy(refused(reason))).toBe(true);
    expect(isTerminalCancelRefusal(refused(reason))).toBe(false);
  });
  it('a reason matching none is neither, and stays not cancelled', () => {
    const v = refused('insufficient balance');
    expect([isTerminalCancelRefusal(v), isCancelRetryWorthy(v)]).toEqual([false, false]);
    expect(stillNotCancelled([v])).toEqual([v]);
  });
  it('every silence is worth retrying; an error and an ok verdict are not', () => {
    expect(isCancelRetryWorthy({ id: 'a', ok: false, motivo: 'x', forma: 'silencio' })).toBe(true);
    expect(isCancelRetryWorthy({ id: 'a', ok: false, motivo: 'not found', forma: 'erro' })).toBe(false);
    expect(isCancelRetryWorthy({ id: 'a', ok: true, motivo: '', forma: 'explicita' })).toBe(false);
  });
  it('counts the forms', () => {
    const vs: CancelVerdict[] = [
      { id: 'a', ok: true, motivo: '', forma: 'explicita' },
      { id: 'b', ok: false, motivo: 'x', forma: 'silencio' },
      { id: 'c', ok: false, motivo: 'x', forma: 'silencio' },
    ];
    expect(countCancelForms(vs)).toEqual({ explicita: 1, silencio: 2 });
  });
});

describe('orderTruth and cancelProbeVerdict', () => {
  it.each([
    ['wrapped in order', { order: { status: 'live', size_matched: '3', original_size: '10' } }, 'viva', 'parcial', 3, 10],
    ['live 10 of 10', { status: 'LIVE', size_matched: '10', original_size: '10' }, 'viva', 'cheia', 10, 10],
    ['live with size only', { status: 'OPEN', size_matched: '2', size: '5' }, 'viva', 'parcial', 2, 5],
    ['live without an original', { status: 'LIVE', size_matched: '2' }, 'viva', 'sem-resposta', 2, 0],
    ['delayed', { status: 'DELAYED', original_size: '4' }, 'viva', 'parcial', 0, 4],
    ['canceled', { status: 'CANCELED', size_matched: '0', original_size: '10' }, 'morta', 'cancelada', 0, 10],
    ['invalid', { status: 'INVALID' }, 'morta', 'cancelada', 0, 0],
    ['expired', { status: 'ORDER_STATUS_EXPIRED' }, 'morta', 'cancelada', 0, 0],
    ['unmatched before matched', { status: 'UNMATCHED', original_size: '10' }, 'morta', 'cancelada', 0, 10],
    ['matched', { status: 'MATCHED', size_matched: '10', original_size: '10' }, 'morta', 'cheia', 10, 10],
    ['filled', { status: 'filled' }, 'morta', 'cheia', 0, 0],
    ['no status', { size_matched: '1' }, 'desconhecida', 'sem-resposta', 0, 0],
    ['an unknown status', { status: 'PENDING' }, 'desconhecida', 'sem-resposta', 0, 0],
    ['no reply', null, 'desconhecida', 'sem-resposta', 0, 0],
  ])('%s', (_, reply, estado, tipo, casado, original) => {
    const truth = orderTruth(reply);
    expect(truth.estado).toBe(estado);
    const v = cancelProbeVerdict(truth);
    expect(v).toEqual({ tipo, casado, original });
    expect(isTerminalVerdict(v)).toBe(tipo === 'cancelada' || tipo === 'cheia');
  });
});

describe('cancelProbeToast', () => {
  const v = (tipo: ProbeVerdict['tipo'], casado = 0, original = 0): ProbeVerdict => ({ tipo, casado, original });
  const pt = TEXTS_PT.ladder.avisos.sondaCancel;
  it.each([
    ['one parcial', [v('parcial', 3, 10), v('cheia')], pt.parcialTitulo, pt.parcial('3', '10'), true],
    ['several parcial', [v('parcial', 1, 5), v('parcial', 2, 5)], pt.parcialTitulo, pt.parciais(2), true],
    ['one cheia', [v('cheia')], pt.cheiaTitulo, pt.cheia, false],
    ['several cheia', [v('cheia'), v('cheia'), v('cheia')], pt.cheiaTitulo, pt.cheias(3), false],
    ['a sem-resposta', [v('cancelada'), v('sem-resposta')], pt.semRespostaTitulo, pt.semResposta, true],
  ])('%s', (_, verdicts, titulo, texto, erro) => {
    expect(cancelProbeToast(verdicts, TEXTS_PT.ladder.avisos)).toEqual({ titulo, texto, erro });
  });
  it.each([[[]], [[v('cancelada')]]])('none for %j', (verdicts) => {
    expect(cancelProbeToast(verdicts, TEXTS_PT.ladder.avisos)).toBeNull();
  });
  it('writes shares rounded to cents the Brazilian way in both languages', () => {
    const verdicts = [v('parcial', 3.456, 1000.5)];
    expect(cancelProbeToast(verdicts, TEXTS_PT.ladder.avisos)?.texto).toBe(pt.parcial('3,46', '1000,5'));
    const en = TEXTS_EN.ladder.avisos.sondaCancel;
    expect(cancelProbeToast(verdicts, TEXTS_EN.ladder.avisos)?.texto).toBe(en.parcial('3,46', '1000,5'));
  });
});

describe('pickOrdersToProbe', () => {
  const now = 100_000;
  it.each([
    ['confirmed 2,999 ms ago', now - 2_999, undefined, []],
    ['confirmed 3,000 ms ago', now - 3_000, undefined, ['a']],
    ['probed 9,999 ms ago', now - 5_000, now - 9_999, []],
    ['probed 10,000 ms ago', now - 5_000, now - 10_000, ['a']],
  ])('%s', (_, confirmadaEm, probedAt, want) => {
    const times = new Map(probedAt === undefined ? [] : [['a', probedAt]]);
    expect(pickOrdersToProbe([{ id: 'a', confirmadaEm }], times, now)).toEqual(want);
  });
  it('takes at most eight, in list order', () => {
    const list = Array.from({ length: 12 }, (_, i) => ({ id: `o${i}`, confirmadaEm: i === 0 ? now : 0 }));
    expect(pickOrdersToProbe(list, new Map(), now)).toEqual(['o1', 'o2', 'o3', 'o4', 'o5', 'o6', 'o7', 'o8']);
  });
});
