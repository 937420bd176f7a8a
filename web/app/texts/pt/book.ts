import type { Texts } from '../shape';

export const book: Texts['book'] = {
  avisoDoMercado: 'Aviso do Mercado',
  desconectado: 'Book desconectado',
  desconectadoAjuda: 'Sem dados de mercado ao vivo. Reconectando…',
  conectado: 'Conectado',
  conectadoAjuda: 'Recebendo dados da Polymarket em tempo real.',
};
