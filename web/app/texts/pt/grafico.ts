import type { Texts } from '../shape';

export const grafico: Texts['grafico'] = {
  titulo: 'Gráfico',
  volume: 'vol',
  volumeDoIntervalo: 'Volume negociado no intervalo mostrado — em cotas, ou em $ no modo Stake, como a coluna VOL',
  porBarra: (timePerBar) => `${timePerBar}/barra`,
  porBarraAjuda:
    'Cada ponto da linha e cada barra de volume resumem esse tempo: a odd é a do último negócio dele, o volume é a soma (como a coluna VOL). A ponta da linha é sempre a odd verde da ladder.',
  tudo: 'tudo',
  carregando: 'Carregando os negócios…',
  semNegocios: 'Nenhum negócio neste intervalo.',
  falhou: 'Não deu pra buscar os negócios deste mercado.',
  tentarDeNovo: 'Tentar de novo',
  atualizado: (localTime) => `Atualizado às ${localTime} · atualiza a cada 15 s com a janela à vista`,
};
