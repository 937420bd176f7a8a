import type { Texts } from '../shape';

export const corretora: Texts['corretora'] = {
  instavel: 'POLYMARKET INSTÁVEL',
  fora: 'POLYMARKET FORA DO AR',
  ajuda:
    'A corretora está com problemas. Ordens podem ser recusadas e os dados na tela podem ficar inconsistentes. Não é o aplicativo.',
  ajudaNossa:
    'A corretora recusou uma ordem agora. Ela pode estar indisponível — os dados na tela podem ficar inconsistentes. Não é o aplicativo.',
  incidente: (incident) => `Incidente relatado pela Polymarket: ${incident}`,
  normal: 'Polymarket operando normalmente',
  desconhecido: 'Estado da Polymarket desconhecido',
};
