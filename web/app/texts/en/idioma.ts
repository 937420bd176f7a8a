import type { Texts } from '../shape';

export const idioma: Texts['idioma'] = {
  titulo: 'Language',
  desc: "The language of the app's texts. It applies at once to every window, ladders already open included.",
  trocar: 'Change language',
};
