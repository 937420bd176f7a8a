import type { Texts } from '../shape';

export const colunas: Texts['colunas'] = {
  trend: { chip: 'Tendência', desc: 'Negócios recentes em cada nível, em marquinhas' },
  pnl: { chip: 'P&L', desc: 'O resultado de fechar a posição naquela odd' },
  mybets: { chip: 'Minhas', desc: 'Suas ordens abertas naquela odd' },
  lay: { chip: 'Lay', desc: 'A profundidade do lado lay' },
  odd: { chip: 'Odd', desc: 'A odd — sempre à vista, não dá pra esconder' },
  back: { chip: 'Back', desc: 'A profundidade do lado back' },
  vol: { chip: 'Vol', desc: 'O volume negociado naquele nível' },
  bar: { chip: 'Barra', desc: 'Uma faixa que mostra onde a linha está na escala de odds' },
};
