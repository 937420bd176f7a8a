import type { Texts } from '../shape';

export const esportes: Texts['esportes'] = {
  'all-sports': '🏅 Todos os esportes',
  soccer: '⚽ Futebol',
  basketball: '🏀 Basquete',
  tennis: '🎾 Tênis',
  'table-tennis': '🏓 Tênis de mesa',
  'american-football': '🏈 Futebol americano',
  baseball: '⚾ Beisebol',
  cricket: '🏏 Críquete',
  combat: '🥊 Lutas',
  esports: '🎮 eSports',
  other: '🏆 Outros',
};
