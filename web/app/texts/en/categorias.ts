import type { Texts } from '../shape';

export const categorias: Texts['categorias'] = {
  all: 'All',
  sports: 'Sports',
  politics: 'Politics',
  crypto: 'Crypto',
  'pop-culture': 'Pop culture',
  business: 'Business',
  science: 'Science',
};
