import type { Texts } from '../shape';

export const idioma: Texts['idioma'] = {
  titulo: 'Idioma',
  desc: 'O idioma dos textos do aplicativo. Vale na hora para todas as janelas, inclusive as ladders já abertas.',
  trocar: 'Trocar o idioma',
};
