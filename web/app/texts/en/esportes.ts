import type { Texts } from '../shape';

export const esportes: Texts['esportes'] = {
  'all-sports': '🏅 All sports',
  soccer: '⚽ Soccer',
  basketball: '🏀 Basketball',
  tennis: '🎾 Tennis',
  'table-tennis': '🏓 Table tennis',
  'american-football': '🏈 American football',
  baseball: '⚾ Baseball',
  cricket: '🏏 Cricket',
  combat: '🥊 Combat sports',
  esports: '🎮 Esports',
  other: '🏆 Other',
};
