import type { Texts } from '../shape';

export const mercadosCores: Texts['mercadosCores'] = {
  grupos: {
    janela: { label: 'Janela', desc: 'A barra de título, as barras e as bordas' },
    arvore: { label: 'Lista', desc: 'O fundo, os textos e as linhas da lista de jogos' },
    marcadores: { label: 'Marcadores', desc: 'Ao vivo, hora, favoritos, odds, lucro e prejuízo' },
  },
  cores: {
    azul: { label: 'Azul', desc: 'A cor principal: barra de título e destaques' },
    barra: { label: 'Barras', desc: 'O fundo das barras de ferramentas' },
    borda: { label: 'Bordas', desc: 'As bordas da janela e dos grupos' },
    papel: { label: 'Fundo', desc: 'O fundo da lista' },
    texto: { label: 'Texto', desc: 'O texto da lista' },
    textoFraco: { label: 'Texto fraco', desc: 'Os textos secundários' },
    filete: { label: 'Filetes', desc: 'As linhas entre as linhas da lista' },
    esporte: { label: 'Esporte', desc: 'O fundo das linhas de esporte' },
    liga: { label: 'Liga', desc: 'O fundo das linhas de liga' },
    hover: { label: 'Sob o mouse', desc: 'O fundo da linha sob o mouse' },
    aoVivo: { label: 'Ao vivo', desc: 'A marca de jogo ao vivo' },
    hora: { label: 'Hora', desc: 'A hora de início dos jogos' },
    favorito: { label: 'Favorito', desc: 'As estrelas marcadas' },
    odd: { label: 'Odds', desc: 'O fundo dos botões de odd' },
    lucro: { label: 'Lucro', desc: 'Números positivos e odds subindo' },
    prejuizo: { label: 'Prejuízo', desc: 'Números negativos e odds caindo' },
  },
  paletas: {
    padrao: { label: 'Padrão', desc: 'As cores de fábrica' },
    contraste: { label: 'Contraste', desc: 'Cores mais fortes, leitura mais firme' },
    suave: { label: 'Suave', desc: 'Tons claros, que cansam menos' },
    escuro: { label: 'Escuro', desc: 'Fundo escuro, bom pra noite' },
  },
};
