import type { Texts } from '../shape';

export const janela: Texts['janela'] = { minimizar: 'Minimizar', fechar: 'Fechar' };
