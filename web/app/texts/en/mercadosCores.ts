import type { Texts } from '../shape';

export const mercadosCores: Texts['mercadosCores'] = {
  grupos: {
    janela: { label: 'Window', desc: 'The title bar, the bars and the borders' },
    arvore: { label: 'List', desc: 'The background, texts and rows of the games list' },
    marcadores: { label: 'Markers', desc: 'Live, time, favourites, odds, profit and loss' },
  },
  cores: {
    azul: { label: 'Blue', desc: 'The main colour: title bar and highlights' },
    barra: { label: 'Bars', desc: 'The toolbar background' },
    borda: { label: 'Borders', desc: 'The borders of the window and the groups' },
    papel: { label: 'Background', desc: 'The list background' },
    texto: { label: 'Text', desc: 'The list text' },
    textoFraco: { label: 'Faint text', desc: 'Secondary texts' },
    filete: { label: 'Rules', desc: 'The lines between list rows' },
    esporte: { label: 'Sport', desc: 'The background of sport rows' },
    liga: { label: 'League', desc: 'The background of league rows' },
    hover: { label: 'Under the mouse', desc: 'The background of the row under the mouse' },
    aoVivo: { label: 'Live', desc: 'The live game mark' },
    hora: { label: 'Time', desc: 'The start time of games' },
    favorito: { label: 'Favourite', desc: 'Set stars' },
    odd: { label: 'Odds', desc: 'The background of the odds buttons' },
    lucro: { label: 'Profit', desc: 'Positive figures and rising odds' },
    prejuizo: { label: 'Loss', desc: 'Negative figures and falling odds' },
  },
  paletas: {
    padrao: { label: 'Default', desc: 'The factory colours' },
    contraste: { label: 'Contrast', desc: 'Stronger colours, firmer reading' },
    suave: { label: 'Soft', desc: 'Light tones that tire the eye less' },
    escuro: { label: 'Dark', desc: 'A dark background, good at night' },
  },
};
