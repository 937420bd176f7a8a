import type { Texts } from '../shape';

export const atualizacao: Texts['atualizacao'] = {
  disponivel: (version) => `Atualização disponível: versão ${version}`,
  atualizar: 'Atualizar',
  atualizarPara: (version) => `Atualizar para a versão ${version}?`,
  baixando: (doneMb, totalMb) => `Baixando… ${doneMb} de ${totalMb} MB`,
  baixandoSemTotal: (doneMb) => `Baixando… ${doneMb} MB`,
  reiniciarFecha: 'Reiniciar fecha todas as janelas.',
  ordensAbertas: (orders) => (orders === 1 ? '1 ordem em aberto' : `${orders} ordens em aberto`),
  laddersAbertas: (ladders) => (ladders === 1 ? '1 ladder aberta' : `${ladders} ladders abertas`),
  e: ' e ',
  baixandoAgora: 'Baixando…',
  instalando: 'Instalando…',
  depois: 'Depois',
  reiniciarAgora: 'Reiniciar agora',
  agoraNao: 'Agora não',
  tentarDeNovo: 'Tentar de novo',
  baixarAtualizacao: 'Baixar atualização',
  falhou: 'Falha ao atualizar.',
};
