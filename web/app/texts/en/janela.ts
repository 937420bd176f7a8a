import type { Texts } from '../shape';

export const janela: Texts['janela'] = { minimizar: 'Minimise', fechar: 'Close' };
