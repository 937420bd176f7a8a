import type { Texts } from '../shape';

export const ordenacao: Texts['ordenacao'] = {
  padrao: { label: 'By time', desc: 'Games by start time; leagues and sports with the most games first' },
  alfabetica: { label: 'Alphabetical', desc: 'Games, leagues and sports in alphabetical order' },
};
