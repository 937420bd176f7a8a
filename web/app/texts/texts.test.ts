import { TEXTS_EN, TEXTS_PT } from '@app/texts';
import quoted from './quoted.fixture.json';

type Kind = 'text' | 'list' | 'fn';
interface Leaf {
  kind: Kind;
  arity?: number;
  length?: number;
}

function leaves(table: unknown): { leaves: Map<string, Leaf>; groups: string[] } {
  const out = new Map<string, Leaf>();
  const groups: string[] = [];
  const walk = (node: Record<string, unknown>, prefix: string) => {
    for (const [key, value] of Object.entries(node)) {
      const path = prefix ? `${prefix}.${key}` : key;
      if (typeof value === 'string') out.set(path, { kind: 'text' });
      else if (typeof value === 'function') out.set(path, { kind: 'fn', arity: value.length });
      else if (Array.isArray(value)) out.set(path, { kind: 'list', length: value.length });
      else if (value !== null && typeof value === 'object') {
        groups.push(path);
        walk(value as Record<string, unknown>, path);
      } else throw new Error(`${path}: not a text, list, function or group`);
    }
  };
  walk(table as Record<string, unknown>, '');
  return { leaves: out, groups };
}

function entry(table: unknown, path: string): unknown {
  return path.split('.').reduce<unknown>((node, key) => (node as Record<string, unknown>)[key], table);
}

// Arguments each text function takes, by path.
const ARITY: Record<number, string[]> = {
  2: [
    'mercados.ligasContagem',
    'mercados.emJogoTotal',
    'ladder.rodape.resumo',
    'ladder.setas.confirmarDetalhe',
    'ladder.avisos.saidaNaOddDetalhe',
    'ladder.avisos.abatimentoRecusadoAjuda',
    'ladder.avisos.entradaNovaAjuda',
    'ladder.avisos.jaCobertoAjuda',
    'ladder.avisos.posicaoCasadaAjuda',
    'ladder.avisos.poeiraNaoAbatidaAjuda',
    'ladder.avisos.recusaVenda',
    'ladder.avisos.recusaCompra',
    'ladder.avisos.sondaCancel.parcial',
    'ladder.avisos.saldo.presas',
    'atualizacao.baixando',
  ],
  3: [
    'ladder.avisos.naoCanceladaAjuda',
    'ladder.avisos.saidaDetalhe',
    'ladder.avisos.naoDaPraReduzirAjuda',
    'ladder.avisos.sobraAbaixoDoMinimo',
  ],
  6: ['ladder.avisos.abaixoDoMinimoAjuda'],
  7: ['ladder.avisos.confirmarSaidaDetalhe'],
};
const arityOf = (path: string) => Number(Object.keys(ARITY).find((n) => ARITY[Number(n)].includes(path)) ?? 1);

describe('text tables', () => {
  const pt = leaves(TEXTS_PT);
  const en = leaves(TEXTS_EN);

  it('have the same paths, kinds and arities in both languages', () => {
    expect([...en.leaves.keys()].sort()).toEqual([...pt.leaves.keys()].sort());
    expect(en.groups.sort()).toEqual(pt.groups.sort());
    for (const [path, leaf] of pt.leaves) expect({ path, ...en.leaves.get(path) }).toEqual({ path, ...leaf });
  });

  it('hold 21 top-level groups in order, 144 groups and 758 entries', () => {
    expect(Object.keys(TEXTS_PT)).toEqual([
      'idioma',
      'colunas',
      'atalhos',
      'aparencia',
      'mercadosCores',
      'categorias',
      'esportes',
      'mercados',
      'ladder',
      'grafico',
      'ladderConfig',
      'config',
      'assinatura',
      'janela',
      'atualizacao',
      'book',
      'regiao',
      'corretora',
      'avisos',
      'tempo',
      'ordenacao',
    ]);
    expect(pt.groups).toHaveLength(144);
    const kinds = [...pt.leaves.values()].map((l) => l.kind);
    expect(kinds).toHaveLength(758);
    expect(kinds.filter((k) => k === 'text')).toHaveLength(651);
    expect(kinds.filter((k) => k === 'fn')).toHaveLength(100);
    expect(kinds.filter((k) => k === 'list')).toHaveLength(7);
  });

  it('give every function its number of arguments and every list its length', () => {
    for (const [path, leaf] of pt.leaves) {
      if (leaf.kind === 'fn') expect({ path, arity: leaf.arity }).toEqual({ path, arity: arityOf(path) });
      if (leaf.kind === 'list')
        expect({ path, length: leaf.length }).toEqual({ path, length: path.startsWith('config.conexao.topo.') ? 2 : 3 });
    }
  });

  it('have no empty text', () => {
    for (const table of [TEXTS_PT, TEXTS_EN])
      for (const [path, leaf] of leaves(table).leaves)
        if (leaf.kind === 'text')
          expect({ path, empty: (entry(table, path) as string).trim() === '' }).toEqual({ path, empty: false });
  });
});

// Functions whose arguments are formatted or counted inside the entry; their
// fixed texts are checked with real values below instead of placeholders.
const FORMATTED = new Set([
  'mercados.masHa',
  'ladder.juntar.ok',
  'ladder.juntar.auto',
  'ladder.setas.confirmarDetalhe',
  'ladder.avisos.saidaDetalhe',
  'ladder.avisos.confirmarSaidaDetalhe',
  'ladder.avisos.paresFicam',
  'ladder.avisos.saidaNaOdd',
  'ladder.avisos.saidaNaOddDetalhe',
  'ladder.avisos.cruzariaSuaOrdemAjuda',
  'ladder.avisos.saldo.faltam',
  'ladder.avisos.saldo.presas',
  'ladder.avisos.saldo.reservado',
  'ladder.dicas.agoraVence',
  'ladder.dicas.agoraPerde',
  'config.conexao.bookAoVivo',
  'atualizacao.ordensAbertas',
  'atualizacao.laddersAbertas',
  'tempo.emMeses',
  'tempo.emAnos',
]);

describe('fixed texts', () => {
  const placeholders = (n: number) => Array.from({ length: n }, (_, i) => `{${i + 1}}`);

  it.each(Object.entries(quoted as unknown as Record<string, [unknown, unknown]>))('%s', (path, [ptText, enText]) => {
    const check = (table: unknown, want: unknown) => {
      const value = entry(table, path);
      if (typeof value === 'function') {
        if (!FORMATTED.has(path)) expect(value(...placeholders(value.length))).toBe(want);
      } else expect(value).toEqual(want);
    };
    check(TEXTS_PT, ptText);
    check(TEXTS_EN, enText);
  });

  const cases: [string, (t: typeof TEXTS_PT) => string, string, string][] = [
    [
      'masHa, many',
      (t) => t.mercados.masHa(3),
      'Mas há 3 resultados em outros grupos.',
      'But there are 3 results in other groups.',
    ],
    ['masHa, one', (t) => t.mercados.masHa(1), 'Mas há 1 resultado em outros grupos.', 'But there is 1 result in other groups.'],
    ['faltam, 100 and up', (t) => t.ladder.avisos.saldo.faltam(1234.5), 'Faltam $1.235', '$1,235 short'],
    ['faltam, below 100', (t) => t.ladder.avisos.saldo.faltam(12.5), 'Faltam $12,50', '$12.50 short'],
    ['faltam, rounded up from 100', (t) => t.ladder.avisos.saldo.faltam(100.01), 'Faltam $101', '$101 short'],
    [
      'presas, one sell',
      (t) => t.ladder.avisos.saldo.presas(1234.9, 1),
      '1.234 cotas presas em 1 venda',
      '1,234 shares held in 1 sell',
    ],
    [
      'presas, many sells',
      (t) => t.ladder.avisos.saldo.presas(12, 3),
      '12 cotas presas em 3 vendas',
      '12 shares held in 3 sells',
    ],
    ['reservado', (t) => t.ladder.avisos.saldo.reservado(2499.5), '$2.500 já em ordens abertas', '$2,500 already in open orders'],
    [
      'confirmarDetalhe, position only',
      (t) => t.ladder.setas.confirmarDetalhe(0, true),
      'Esta linha tem posição. Elas continuam valendo — só deixam de aparecer nesta janela. Clique de novo na seta para trocar.',
      'This line has a position. They stay live — they just stop showing in this window. Click the arrow again to switch.',
    ],
    [
      'confirmarDetalhe, orders and position',
      (t) => t.ladder.setas.confirmarDetalhe(2, true),
      'Esta linha tem 2 ordens abertas e posição. Elas continuam valendo — só deixam de aparecer nesta janela. Clique de novo na seta para trocar.',
      'This line has 2 open orders and a position. They stay live — they just stop showing in this window. Click the arrow again to switch.',
    ],
    [
      'confirmarDetalhe, one order',
      (t) => t.ladder.setas.confirmarDetalhe(1, false),
      'Esta linha tem 1 ordem aberta. Elas continuam valendo — só deixam de aparecer nesta janela. Clique de novo na seta para trocar.',
      'This line has 1 open order. They stay live — they just stop showing in this window. Click the arrow again to switch.',
    ],
    [
      'juntar.ok',
      (t) => t.ladder.juntar.ok(12.5),
      '12.5 pares juntados — $12.50 de volta ao saldo',
      '12.5 pairs merged — $12.50 back to your balance',
    ],
    ['juntar.auto', (t) => t.ladder.juntar.auto(3), '⇄ $3.00 de pares voltou pro saldo', '⇄ $3.00 of pairs back to your balance'],
    [
      'saidaDetalhe',
      (t) => t.ladder.avisos.saidaDetalhe('Sim', 40, 0.455),
      'Sim · vender 40 cotas @ $0.46',
      'Sim · sell 40 shares @ $0.46',
    ],
    ['saidaNaOdd', (t) => t.ladder.avisos.saidaNaOdd(2), 'Saída na odd 2.00', 'Exit at odd 2.00'],
    [
      'saidaNaOddDetalhe',
      (t) => t.ladder.avisos.saidaNaOddDetalhe('-', 3.456),
      'Ordem de saída · resultado se preencher -$3.46',
      'Exit order · result if it fills -$3.46',
    ],
    [
      'confirmarSaidaDetalhe, two legs with every clause',
      (t) =>
        t.ladder.avisos.confirmarSaidaDetalhe(
          t.ladder.avisos.cancelaOrdens(2),
          120.4,
          2,
          '',
          '+',
          14.5,
          t.ladder.avisos.paresFicam(30),
        ),
      'cancela 2 ordem(ns) aberta(s) e vende 120 cotas em 2 pontas · resultado ~+$14.50. Clique de novo em 3s pra confirmar. 30.00 pares ficam na posição: valem $30.00 garantidos na resolução (vender os dois lados pagaria o spread duas vezes).',
      "cancels 2 working order(s) and sells 120 shares across 2 legs · result ~+$14.50. Click again within 3s to confirm. 30.00 pairs stay in the position: they're worth $30.00 guaranteed at resolution (selling both legs would pay the spread twice).",
    ],
    [
      'confirmarSaidaDetalhe, one leg',
      (t) => t.ladder.avisos.confirmarSaidaDetalhe('', 50, 1, t.ladder.avisos.soUmaPonta, '-', 2, ''),
      'vende 50 cotas em 1 ponta (só uma ponta tem contraparte agora) · resultado ~-$2.00. Clique de novo em 3s pra confirmar.',
      'sells 50 shares across 1 leg (only one leg has someone on the other side right now) · result ~-$2.00. Click again within 3s to confirm.',
    ],
    [
      'cruzariaSuaOrdemAjuda',
      (t) => t.ladder.avisos.cruzariaSuaOrdemAjuda(1.5).slice(0, 36),
      'Você já tem uma ordem na odd 1.50, e',
      'You already have an order at odd 1.5',
    ],
    [
      'agoraVence writes the selection in upper case',
      (t) => t.ladder.dicas.agoraVence('Brasil'),
      'SE BRASIL VENCER: é onde o seu resultado neste mercado está agora.',
      'IF BRASIL WINS: this is where your result on this market stands right now.',
    ],
    [
      'agoraPerde writes the selection in upper case',
      (t) => t.ladder.dicas.agoraPerde('Sim'),
      'SE SIM NÃO VENCER: é onde o seu resultado está agora no outro desfecho.',
      "IF SIM DOESN'T WIN: this is where your result stands right now in the other outcome.",
    ],
    ['bookAoVivo, one', (t) => t.config.conexao.bookAoVivo(1), 'ao vivo · 1 conexão', 'live · 1 connection'],
    ['bookAoVivo, many', (t) => t.config.conexao.bookAoVivo(3), 'ao vivo · 3 conexões', 'live · 3 connections'],
    ['ordensAbertas, one', (t) => t.atualizacao.ordensAbertas(1), '1 ordem em aberto', '1 working order'],
    ['ordensAbertas, many', (t) => t.atualizacao.ordensAbertas(4), '4 ordens em aberto', '4 working orders'],
    ['laddersAbertas, one', (t) => t.atualizacao.laddersAbertas(1), '1 ladder aberta', '1 open ladder'],
    ['laddersAbertas, many', (t) => t.atualizacao.laddersAbertas(2), '2 ladders abertas', '2 open ladders'],
    ['emMeses, one', (t) => t.tempo.emMeses(1), 'Em 1 mês', 'In 1 month'],
    ['emMeses, many', (t) => t.tempo.emMeses(5), 'Em 5 meses', 'In 5 months'],
    ['emAnos, one', (t) => t.tempo.emAnos(1), 'Em 1 ano', 'In 1 year'],
    ['emAnos, many', (t) => t.tempo.emAnos(2), 'Em 2 anos', 'In 2 years'],
    ['janela', (t) => `${t.janela.minimizar} ${t.janela.fechar}`, 'Minimizar Fechar', 'Minimise Close'],
  ];

  it.each(cases)('%s', (_name, build, ptText, enText) => {
    expect(build(TEXTS_PT)).toBe(ptText);
    expect(build(TEXTS_EN)).toBe(enText);
  });
});

// Portuguese texts given where they are shown.
const SHOWN_PT: Record<string, string> = {
  'atualizacao.agoraNao': 'Agora não',
  'atualizacao.baixandoAgora': 'Baixando…',
  'atualizacao.baixarAtualizacao': 'Baixar atualização',
  'atualizacao.depois': 'Depois',
  'atualizacao.e': ' e ',
  'atualizacao.instalando': 'Instalando…',
  'atualizacao.reiniciarAgora': 'Reiniciar agora',
  'atualizacao.reiniciarFecha': 'Reiniciar fecha todas as janelas.',
  'atualizacao.tentarDeNovo': 'Tentar de novo',
  'config.titulo': 'Configurações',
  'config.abas.appearance.label': 'Aparência',
  'config.abas.ladder.label': 'Ladder',
  'config.abas.connection.label': 'Conexão',
  'config.abas.wallet.label': 'Carteira',
  'config.carteira.carteiraPronta': 'Carteira pronta.',
  'config.carteira.conecte': 'Conecte sua carteira',
  'config.carteira.entrar': 'Entrar no Velatrix',
  'config.carteira.esquecer': 'Esquecer',
  'config.carteira.editar': 'Editar',
  'config.carteira.login.email': 'E-mail',
  'config.carteira.login.metamask': 'MetaMask / carteira',
  'config.carteira.login.abrir': 'Abrir',
  'config.carteira.login.conectar': 'Conectar',
  'config.carteira.login.chave.andando': 'Conferindo a chave…',
  'config.carteira.login.chave.ok': 'Chave válida',
  'config.carteira.login.chave.erro': 'Chave inválida',
  'config.carteira.login.acesso.andando': 'Ativando o acesso à Polymarket…',
  'config.carteira.login.acesso.ok': 'Acesso à Polymarket ativado',
  'config.carteira.login.acesso.erro': 'Não deu pra ativar o acesso — tente de novo abaixo',
  'config.carteira.login.carteira.andando': 'Procurando a sua carteira…',
  'config.carteira.login.carteira.ok': 'Carteira encontrada:',
  'config.carteira.login.carteira.erro': 'Carteira não encontrada — informe o endereço abaixo',
  'config.conexao.bookServidor': 'pelo servidor (modo de emergência)',
  'config.conexao.medindo': 'medindo…',
  'config.conexao.semResposta': 'sem resposta',
  'config.coresMercados.titulo': 'Cores da tela de Mercados',
  'ladderConfig.tituloModal': 'Configurações da Ladder',
  'ladderConfig.padrao': 'Padrão',
  'ladderConfig.abas.grid.label': 'Grade',
  'ladderConfig.abas.skin.label': 'Aparência',
  'ladderConfig.abas.values.label': 'Valores',
  'ladderConfig.abas.keys.label': 'Atalhos',
  'ladderConfig.grade.filaDoLado': 'Fila do lado',
  'ladderConfig.grade.casaNaHora': 'O que casa na hora',
  'ladderConfig.skin.destaqueIgual': 'igual',
  'ladderConfig.teclas.aperte': 'aperte…',
  'ladderConfig.teclas.espaco': 'Espaço',
  'ladderConfig.teclas.conflito': 'Duas ações estão na mesma tecla — só a primeira da lista vai disparar.',
  'esportes.other': '🏆 Outros',
  'mercados.aoVivo': '● AO VIVO',
  'mercados.escopoDaEstrela': 'Estrela do mercado',
  'mercados.mercadoSemNome': 'Mercado',
};

it.each(Object.entries(SHOWN_PT))('%s as shown', (path, text) => {
  expect(entry(TEXTS_PT, path)).toBe(text);
});
