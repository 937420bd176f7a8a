import type { Texts } from '../shape';

export const grafico: Texts['grafico'] = {
  titulo: 'Chart',
  volume: 'vol',
  volumeDoIntervalo: 'Volume traded in the range shown — in shares, or in $ in Stake mode, like the VOL column',
  porBarra: (timePerBar) => `${timePerBar}/bar`,
  porBarraAjuda:
    "Each point of the line and each volume bar sums up this much time: the odd is its last trade, the volume is the total (like the VOL column). The tip of the line is always the ladder's green odd.",
  tudo: 'all',
  carregando: 'Loading trades…',
  semNegocios: 'No trades in this range.',
  falhou: "Couldn't fetch this market's trades.",
  tentarDeNovo: 'Try again',
  atualizado: (localTime) => `Updated at ${localTime} · refreshes every 15 s while the window is visible`,
};
