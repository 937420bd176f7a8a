import type { Texts } from '../shape';

export const avisos: Texts['avisos'] = {
  sucesso: 'Sucesso',
  ordemCancelada: 'Ordem cancelada!',
  erroBuscarPosicoes: 'Erro ao buscar posições',
  erroBuscarOrdens: 'Erro ao buscar ordens',
  erroCancelar: 'Erro ao cancelar',
};
