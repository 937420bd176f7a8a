import type { Texts } from '../shape';

export const ordenacao: Texts['ordenacao'] = {
  padrao: { label: 'Por horário', desc: 'Jogos pela hora de início; ligas e esportes com mais jogos primeiro' },
  alfabetica: { label: 'Alfabética', desc: 'Jogos, ligas e esportes em ordem alfabética' },
};
