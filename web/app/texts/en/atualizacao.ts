import type { Texts } from '../shape';

export const atualizacao: Texts['atualizacao'] = {
  disponivel: (version) => `Update available: version ${version}`,
  atualizar: 'Update',
  atualizarPara: (version) => `Update to version ${version}?`,
  baixando: (doneMb, totalMb) => `Downloading… ${doneMb} of ${totalMb} MB`,
  baixandoSemTotal: (doneMb) => `Downloading… ${doneMb} MB`,
  reiniciarFecha: 'Restarting closes every window.',
  ordensAbertas: (orders) => (orders === 1 ? '1 working order' : `${orders} working orders`),
  laddersAbertas: (ladders) => (ladders === 1 ? '1 open ladder' : `${ladders} open ladders`),
  e: ' and ',
  baixandoAgora: 'Downloading…',
  instalando: 'Installing…',
  depois: 'Later',
  reiniciarAgora: 'Restart now',
  agoraNao: 'Not now',
  tentarDeNovo: 'Try again',
  baixarAtualizacao: 'Download update',
  falhou: 'The update failed.',
};
