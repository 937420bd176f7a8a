import { describe, expect, it } from 'vitest';
import { parseCancelResponse } from './cancelVerdict';

const ID = '0xAbC123';

describe('parseCancelResponse', () => {
  it.each([
    ['the id in canceled', { canceled: [ID], not_canceled: {} }, true, '', 'explicita'],
    ['the id in another case and with blanks', { canceled: ['  0xabc123 '] }, true, '', 'explicita'],
    ['refused with a reason', { canceled: [], not_canceled: { [ID]: 'order not found' } }, false, 'order not found', 'explicita'],
    [
      'refused under a key in another case',
      { not_canceled: { ' 0XABC123': 'already matched' } },
      false,
      'already matched',
      'explicita',
    ],
    ['refused with an empty reason', { not_canceled: { [ID]: '' } }, false, 'recusado sem motivo', 'explicita'],
    ['refused with no reason', { not_canceled: { [ID]: null } }, false, 'recusado sem motivo', 'explicita'],
    ['refused with a number', { not_canceled: { [ID]: 404 } }, false, '404', 'explicita'],
    ['a refusal wins over a listing', { canceled: [ID], not_canceled: { [ID]: 'no' } }, false, 'no', 'explicita'],
    ['empty lists', { canceled: [], not_canceled: {} }, false, 'a corretora não confirmou o cancelamento', 'silencio'],
    [
      'other ids only',
      { canceled: ['0xother'], not_canceled: { '0xelse': 'x' } },
      false,
      'a corretora não confirmou o cancelamento',
      'silencio',
    ],
    ['an empty object', {}, true, '', 'desconhecida'],
    ['no object at all', null, true, '', 'desconhecida'],
    ['canceled as a text', { canceled: ID }, true, '', 'desconhecida'],
    ['not_canceled as a list', { not_canceled: [ID] }, true, '', 'desconhecida'],
    [
      'not_canceled as a list beside an empty canceled',
      { canceled: [], not_canceled: [ID] },
      false,
      'a corretora não confirmou o cancelamento',
      'silencio',
    ],
  ])('%s', (_case, answer, ok, motivo, forma) => {
    expect(parseCancelResponse(ID, answer)).toEqual({ id: ID, ok, motivo, forma });
  });
});
