import type { Texts } from '../shape';

export const book: Texts['book'] = {
  avisoDoMercado: 'Market notice',
  desconectado: 'Book disconnected',
  desconectadoAjuda: 'No live market data. Reconnecting…',
  conectado: 'Connected',
  conectadoAjuda: 'Receiving Polymarket data in real time.',
};
