import type { Texts } from '../shape';

export const aparencia: Texts['aparencia'] = {
  fontes: {
    tahoma: { label: 'Tahoma', desc: 'A clássica: compacta e nítida em tamanho pequeno' },
    system: { label: 'Sistema', desc: 'A fonte padrão do seu sistema' },
    narrow: { label: 'Estreita', desc: 'Condensada: cabe mais número em cada coluna' },
    mono: { label: 'Monoespaçada', desc: 'Todos os dígitos com a mesma largura, números alinhados' },
  },
  grupos: {
    janela: { label: 'Janela', desc: 'A moldura da janela' },
    grade: { label: 'Grade', desc: 'O papel, a tinta e as linhas da grade' },
    book: { label: 'Book', desc: 'As duas colunas de profundidade' },
    minhas: { label: 'Minhas ordens', desc: 'As suas próprias ordens na grade' },
    marcadores: { label: 'Marcadores', desc: 'A odd atual, lucro e prejuízo e a faixa de odds' },
    cursor: { label: 'Cursor', desc: 'As molduras que seguem o mouse' },
  },
  cores: {
    title: { label: 'Barra de título', desc: 'A cor da barra de título da janela' },
    paper: { label: 'Papel', desc: 'O fundo da grade' },
    ink: { label: 'Tinta', desc: 'O texto da grade' },
    grid: { label: 'Linhas', desc: 'As linhas entre as células' },
    face: { label: 'Face', desc: 'O fundo dos cabeçalhos e das barras' },
    back: { label: 'Back', desc: 'O fundo da coluna back' },
    backInk: { label: 'Texto do back', desc: 'Os números da coluna back' },
    lay: { label: 'Lay', desc: 'O fundo da coluna lay' },
    layInk: { label: 'Texto do lay', desc: 'Os números da coluna lay' },
    mybetBack: { label: 'Minha ordem back', desc: 'A célula de uma ordem sua do lado back' },
    mybetLay: { label: 'Minha ordem lay', desc: 'A célula de uma ordem sua do lado lay' },
    ltp: { label: 'Última odd', desc: 'O destaque da odd do último negócio' },
    profit: { label: 'Lucro', desc: 'Números positivos' },
    loss: { label: 'Prejuízo', desc: 'Números negativos' },
    barUp: { label: 'Faixa acima', desc: 'A faixa das odds acima da odd atual' },
    barDn: { label: 'Faixa abaixo', desc: 'A faixa das odds abaixo da odd atual' },
    hoverBook: { label: 'Cursor no book', desc: 'A moldura do cursor nas colunas back e lay' },
    hoverOdd: { label: 'Cursor na odd', desc: 'A moldura do cursor na coluna de odds' },
  },
  paletas: {
    classica: { label: 'Clássica', desc: 'As cores de fábrica' },
    contraste: { label: 'Contraste', desc: 'Cores mais fortes, leitura mais firme' },
    suave: { label: 'Suave', desc: 'Tons claros, que cansam menos' },
    escuro: { label: 'Escuro', desc: 'Fundo escuro, bom pra noite' },
  },
};
