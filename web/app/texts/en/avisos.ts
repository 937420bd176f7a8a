import type { Texts } from '../shape';

export const avisos: Texts['avisos'] = {
  sucesso: 'Done',
  ordemCancelada: 'Order cancelled!',
  erroBuscarPosicoes: "Couldn't fetch positions",
  erroBuscarOrdens: "Couldn't fetch orders",
  erroCancelar: "Couldn't cancel",
};
