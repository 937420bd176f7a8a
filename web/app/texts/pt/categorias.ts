import type { Texts } from '../shape';

export const categorias: Texts['categorias'] = {
  all: 'Tudo',
  sports: 'Esportes',
  politics: 'Política',
  crypto: 'Cripto',
  'pop-culture': 'Cultura pop',
  business: 'Negócios',
  science: 'Ciência',
};
