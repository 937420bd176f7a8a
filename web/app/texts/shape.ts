/**
 * The shape of a text table. Both languages' tables are typed by it, so a
 * missing key, an extra key or an entry of the wrong kind does not compile.
 *
 * Kinds: a plain text is `string`; a list is a fixed-length tuple; a text
 * function is typed by its parameters. A parameter typed `Shown` is written
 * as given; a `number` parameter is formatted by the entry itself (decimals,
 * digit grouping, plural forms), so each language decides its own.
 */
import type { ColumnId, ShortcutId, ValueModeId } from './ladderIds';

export type Shown = string | number;

type Pair = { label: string; desc: string };
type Group<K extends string, V> = { readonly [P in K]: V };

export type FontId = 'tahoma' | 'system' | 'narrow' | 'mono';
export type LadderColorGroupId = 'janela' | 'grade' | 'book' | 'minhas' | 'marcadores' | 'cursor';
export type LadderColorSlotId =
  | 'title'
  | 'paper'
  | 'ink'
  | 'grid'
  | 'face'
  | 'back'
  | 'backInk'
  | 'lay'
  | 'layInk'
  | 'mybetBack'
  | 'mybetLay'
  | 'ltp'
  | 'profit'
  | 'loss'
  | 'barUp'
  | 'barDn'
  | 'hoverBook'
  | 'hoverOdd';
export type LadderPaletteId = 'classica' | 'contraste' | 'suave' | 'escuro';
export type MarketsColorGroupId = 'janela' | 'arvore' | 'marcadores';
export type MarketsColorSlotId =
  | 'azul'
  | 'barra'
  | 'borda'
  | 'papel'
  | 'texto'
  | 'textoFraco'
  | 'filete'
  | 'esporte'
  | 'liga'
  | 'hover'
  | 'aoVivo'
  | 'hora'
  | 'favorito'
  | 'odd'
  | 'lucro'
  | 'prejuizo';
export type MarketsPaletteId = 'padrao' | 'contraste' | 'suave' | 'escuro';
export type CategoryId = 'all' | 'sports' | 'politics' | 'crypto' | 'pop-culture' | 'business' | 'science';
export type SportId =
  | 'all-sports'
  | 'soccer'
  | 'basketball'
  | 'tennis'
  | 'table-tennis'
  | 'american-football'
  | 'baseball'
  | 'cricket'
  | 'combat'
  | 'esports'
  | 'other';
export type LadderConfigTabId = 'grid' | 'skin' | 'values' | 'keys';
export type ConfigTabId = 'appearance' | 'ladder' | 'connection' | 'wallet';
export type SortId = 'padrao' | 'alfabetica';
export type MergeRefusal = 'nao-configurado' | 'carteira-nao-suportada' | 'sem-pares' | 'carteira-inexistente' | 'falhou';
export type ExchangeState = 'ok' | 'instavel' | 'fora' | 'desconhecido';
export type SetupStep = 'chave' | 'acesso' | 'carteira';
export type TimeFilterId =
  'qualquerData' | 'grupoJogos' | 'grupoMercados' | 'live' | 'starts1h' | 'today' | 'tomorrow' | 'resolvesToday' | 'resolvesWeek';

/** The "attention" and the "failure" wording of one health headline. */
export type Headline = readonly [attention: string, failure: string];
/** Three numbered steps of an instruction. */
export type Steps = readonly [string, string, string];

export interface IdiomaTexts {
  titulo: string;
  desc: string;
  trocar: string;
}

export interface AparenciaTexts {
  fontes: Group<FontId, Pair>;
  grupos: Group<LadderColorGroupId, Pair>;
  cores: Group<LadderColorSlotId, Pair>;
  paletas: Group<LadderPaletteId, Pair>;
}

export interface MercadosCoresTexts {
  grupos: Group<MarketsColorGroupId, Pair>;
  cores: Group<MarketsColorSlotId, Pair>;
  paletas: Group<MarketsPaletteId, Pair>;
}

export interface MercadosTexts {
  titulo: string;
  saldo: string;
  configuracoes: string;
  sair: string;
  buscar: string;
  ordemDaLista: string;
  favoritos: string;
  favoritosLigado: string;
  favoritosDesligado: string;
  posicoes: string;
  ordens: string;
  jogosContagem: (games: Shown) => string;
  ligasContagem: (leagues: Shown, games: Shown) => string;
  emJogoTotal: (count: Shown, amount: Shown) => string;
  ordensAbertasContagem: (orders: Shown) => string;
  atualizar: string;
  atualizarLista: string;
  discord: string;
  x: string;
  abrirLadder: string;
  abrirLadderDe: (selection: string) => string;
  mercadoFechado: string;
  aoVivo: string;
  semMercados: string;
  carregandoMercadosDoJogo: (markets: Shown) => string;
  mercadosNaoVieram: string;
  tentarDeNovo: string;
  semPosicoes: string;
  semOrdens: string;
  cancelar: string;
  carregando: string;
  chegandoMais: string;
  nadaEncontrado: string;
  encerradas: (count: Shown) => string;
  aResgatar: (amount: Shown) => string;
  tirarDosFavoritos: string;
  favoritarJogo: string;
  favoritarMercado: string;
  favoritarTipo: string;
  /** The side word is `mercados.mandante` or `mercados.visitante`. */
  favoritarTipoDoLado: (side: string) => string;
  mandante: string;
  visitante: string;
  soTiposMarcados: string;
  soTiposMarcadosDetalhe: string;
  escopoDaEstrela: string;
  escopoDaEstrelaAjuda: string;
  escopoSoNesteJogo: string;
  escopoSoNesteJogoAjuda: string;
  escopoEmTodosOsJogos: string;
  escopoEmTodosOsJogosAjuda: string;
  favoritarLiga: string;
  semFavoritosNestaLista: string;
  semFavoritosNestaListaDetalhe: string;
  nenhumFavoritoAinda: string;
  nenhumFavoritoAindaDetalhe1: string;
  nenhumFavoritoAindaDetalhe2: string;
  buscandoEm: string;
  buscarEm: (scope: string) => string;
  fecharGrupos: (scope: string) => string;
  nadaEncontradoEm: (scope: string) => string;
  masHa: (results: number) => string;
  mercadoSemNome: string;
  outrosMercados: string;
  ordensAbertas: string;
  carteira: string;
  ocultar: string;
  volumeNaoInformado: string;
  volumeNegociado: (amount: Shown) => string;
  liquidezNaoInformada: string;
  liquidez: (amount: Shown) => string;
}

export interface LadderAvisosTexts {
  erro: string;
  naoCancelada: string;
  parteNaoCancelada: string;
  naoCanceladaAjuda: (resting: Shown, asked: Shown, reason: string) => string;
  vendaAbaixoDoMinimo: (minShares: Shown) => string;
  erroAoFechar: string;
  tickTrocou: string;
  resultadoIncerto: string;
  resultadoIncertoAjuda: string;
  ordemRejeitada: string;
  abaixoDoMinimoCotas: (minShares: Shown) => string;
  ordemRepetida: string;
  erroNaOrdem: string;
  usuario: string;
  selecao: string;
  tokenInvalido: string;
  diagCopiado: string;
  diagCopiadoAjuda: string;
  diagConsole: string;
  diagConsoleAjuda: string;
  nadaParaCancelar: string;
  semOrdensAbertas: string;
  /** The side word is "Back" or "Lay" in both languages. */
  semOrdensDoLado: (side: string) => string;
  saidaEnviada: string;
  saidaDetalhe: (outcome: string, shares: Shown, price: number) => string;
  semPosicao: string;
  nadaAFechar: string;
  semPosicaoNaLadder: string;
  venderEste: string;
  venderOposto: string;
  semContraparte: string;
  confirmarSaida: string;
  /**
   * `cancelClause` is `cancelaOrdens(n)` or empty, `oneLegNote` is
   * `soUmaPonta` or empty, `pairsNote` is `paresFicam(p)` or empty.
   */
  confirmarSaidaDetalhe: (
    cancelClause: string,
    shares: number,
    legs: number,
    oneLegNote: string,
    sign: string,
    result: number,
    pairsNote: string,
  ) => string;
  cancelaOrdens: (orders: Shown) => string;
  soUmaPonta: string;
  paresFicam: (pairs: number) => string;
  abatido: string;
  nadaAAbrir: string;
  naoCancelou: string;
  naoCancelouAjuda: string;
  pontaAberta: string;
  pontaAbertaAjuda: string;
  posicaoNaoPronta: string;
  posicaoNaoProntaAjuda: string;
  saidaNaOdd: (odd: number) => string;
  saidaNaOddDetalhe: (sign: string, result: number) => string;
  naoDaPraReduzir: string;
  naoDaPraReduzirAjuda: (freeShares: Shown, minShares: Shown, restingShares: Shown) => string;
  abatimentoRecusado: string;
  abatimentoRecusadoAjuda: (refusedShares: Shown, surplusShares: Shown) => string;
  cruzariaSuaOrdem: string;
  cruzariaSuaOrdemAjuda: (odd: number) => string;
  recusaCruzamento: string;
  jaTravado: string;
  saidaEmCurso: string;
  saidaEmCursoAjuda: string;
  fechamentoEmCurso: string;
  fechamentoEmCursoAjuda: string;
  jaTravadoAjuda: (shares: Shown) => string;
  entradaNova: string;
  entradaNovaAjuda: (coveredShares: Shown, cost: Shown) => string;
  jaCoberto: string;
  jaCobertoAjuda: (newShares: Shown, cost: Shown) => string;
  posicaoCasada: string;
  posicaoCasadaAjuda: (pairs: Shown, cost: Shown) => string;
  entradaNovaTag: string;
  entradaNovaTagAjuda: string;
  poeiraNaoAbatida: string;
  poeiraNaoAbatidaAjuda: (shares: Shown, minShares: Shown) => string;
  /** `minimum` is `minimoCotas(..)` or `minimoUsd(..)`. */
  sobraAbaixoDoMinimo: (shares: Shown, value: Shown, minimum: string) => string;
  abaixoDoMinimo: (minimum: string) => string;
  abaixoDoMinimoAjuda: (
    shares: Shown,
    value: Shown,
    minShares: Shown,
    minAmount: Shown,
    neededShares: Shown,
    neededValue: Shown,
  ) => string;
  layIndisponivel: string;
  layIndisponivelAjuda: string;
  valorInvalido: string;
  valorInvalidoAjuda: string;
  erroBuscarOrdens: string;
  minimoCotas: (minShares: Shown) => string;
  minimoUsd: (minAmount: Shown) => string;
  /** `sizeClause` is `recusaQuanto(..)` or empty. */
  recusaVenda: (sizeClause: string, minShares: Shown) => string;
  recusaCompra: (sizeClause: string, minShares: Shown) => string;
  recusaQuanto: (size: Shown) => string;
  ordemDuplicada: string;
  sondaCancel: {
    parcialTitulo: string;
    parcial: (matched: Shown, original: Shown) => string;
    parciais: (orders: Shown) => string;
    cheiaTitulo: string;
    cheia: string;
    cheias: (orders: Shown) => string;
    semRespostaTitulo: string;
    semResposta: string;
  };
  saldo: {
    titulo: string;
    tituloSaida: string;
    faltam: (amount: number) => string;
    insuficiente: string;
    presas: (shares: number, sells: number) => string;
    reservado: (amount: number) => string;
  };
  vendaRecusada: {
    liquidando: string;
    liquidandoAjuda: string;
    presas: string;
    presasAjuda: string;
  };
}

export interface LadderTexts {
  titulo: string;
  fechar: string;
  colapsar: string;
  expandir: string;
  cliqueParaEscolher: string;
  tokenId: string;
  conectar: string;
  parar: string;
  fecharMercado: string;
  copiarDiagnostico: string;
  configuracoes: string;
  unmatched: string;
  matched: string;
  semBook: string;
  semBookAjuda: string;
  ressincronizando: string;
  ressincronizandoAjuda: string;
  bookCruzado: string;
  bookCruzadoAjuda: string;
  naoCarregouMercados: string;
  naoCarregou: string;
  mercadoDestaJanela: string;
  selecaoDestaJanela: string;
  trocaNestaJanela: (selection: string) => string;
  eventoNaoEncontrado: string;
  recusadoSemMotivo: string;
  cancelamentoNaoConfirmado: string;
  fixar: string;
  desafixar: string;
  somLigado: string;
  somDesligado: string;
  valorEmDinheiro: string;
  valorEmCotas: string;
  nenhuma: string;
  cancelarEsta: string;
  carregando: string;
  nenhumMercadoAberto: string;
  dicaMenuMercados: string;
  menuMostrarTodos: string;
  menuSemFavoritos: string;
  semOutrasSelecoes: string;
  trocarSelecao: (selection: string) => string;
  graficoAbrir: string;
  graficoFechar: string;
  rodape: {
    resumo: (unmatched: Shown, matched: Shown) => string;
    naoCorrespondidas: (count: Shown) => string;
    correspondidas: (count: Shown) => string;
    ocultar: string;
    mostrar: string;
    ocultarPainel: string;
    mostrarPainel: string;
  };
  v2: {
    botao: string;
    dica: string;
    liberando: string;
    ok: string;
    falhou: string;
    titulo: string;
    peloSite: string;
  };
  juntar: {
    dica: (pairs: Shown) => string;
    juntando: (pairs: Shown) => string;
    ok: (pairs: number) => string;
    okDetalhe: string;
    auto: (pairs: number) => string;
    autoFalhou: string;
    falhou: string;
    motivos: Group<MergeRefusal, string>;
  };
  setas: {
    maior: (target: string) => string;
    menor: (target: string) => string;
    semMaior: string;
    semMenor: string;
    confirmarTitulo: (target: string) => string;
    confirmarDetalhe: (openOrders: number, hasPosition: boolean) => string;
  };
  avisos: LadderAvisosTexts;
  colunas: Group<ColumnId, string>;
  titulos: {
    ultimaOdd: string;
    volumeTotal: string;
    pesoDinheiro: (levels: Shown) => string;
  };
  valores: Group<ValueModeId, { label: string; hint: string }>;
  dicas: {
    esteResultado: string;
    agoraVence: (selection: string) => string;
    semPosicaoEsquerda: string;
    comPosicaoEsquerda: string;
    aproximado: string;
    projVence: (selection: string) => string;
    agoraPerde: (selection: string) => string;
    semPosicaoDireita: string;
    comPosicaoDireita: string;
    projPerde: (selection: string) => string;
    /** `fee` is the fee already written as money. */
    taxa: (fee: string) => string;
    pisoGarantido: string;
  };
}

export interface GraficoTexts {
  titulo: string;
  volume: string;
  volumeDoIntervalo: string;
  porBarra: (timePerBar: string) => string;
  porBarraAjuda: string;
  tudo: string;
  carregando: string;
  semNegocios: string;
  falhou: string;
  tentarDeNovo: string;
  atualizado: (localTime: string) => string;
}

export interface LadderConfigTexts {
  tituloModal: string;
  subtituloModal: string;
  fechar: string;
  padrao: string;
  preview: string;
  abas: Group<LadderConfigTabId, { label: string; title: string }>;
  grade: {
    colunas: string;
    voltarPadrao: string;
    moverEsquerda: string;
    moverDireita: string;
    mostrarColuna: string;
    esconderColuna: string;
    sentidoOdds: string;
    sentidoOddsAjuda: string;
    oddMaiorTopo: string;
    oddMenorTopo: string;
    leituraLiquidez: string;
    leituraLiquidezAjuda: string;
    filaDoLado: string;
    casaNaHora: string;
    tickFino: string;
    tickFinoAjuda: string;
    menuMercados: string;
    menuMercadosAjuda: string;
    menuTudo: string;
    menuFavoritos: string;
    agruparCentavo: string;
    umaLinhaPorTick: string;
    descontarTaxa: string;
    descontarTaxaAjuda: string;
    avisoPlantada: string;
    avisoPlantadaAjuda: string;
    avisoPlantadaOff: string;
    avisoPlantadaSeg: (seconds: Shown) => string;
    cancelarAntesDeSair: string;
    cancelarAntesDeSairAjuda: string;
    cancelarNada: string;
    cancelarVendas: string;
    cancelarTodas: string;
    juntarAutomatico: string;
    juntarAutomaticoAjuda: string;
    mostrarAvisos: string;
    mostrarAvisosAjuda: string;
    titulosComNumero: string;
    tituloUltimaOdd: string;
    tituloUltimaOddAjuda: string;
    tituloVolumeTotal: string;
    tituloVolumeTotalAjuda: string;
    tituloPesoDinheiro: string;
    tituloPesoDinheiroAjuda: string;
  };
  valores: {
    titulo: string;
    ajuda: (maxValues: Shown) => string;
    editar: string;
    remover: string;
    deixePeloMenosUm: string;
    adicionar: string;
    maximo: (maxValues: Shown) => string;
    primeiroValor: string;
    primeiroValorAjuda1: string;
    primeiroValorAjuda2: string;
    cotasOuStake: string;
    ondeValeOBotao: string;
    ondeValeOBotaoAjuda: string;
    valeEmTodas: string;
    valeNestaJanela: string;
  };
  skin: {
    titulo: string;
    valePro: string;
    classic: string;
    valeProResto: string;
    noElegante: string;
    voltarFabrica: string;
    fonte: string;
    fonteAjuda: string;
    destaqueOdd: string;
    destaqueOddAjuda: (oddFontPx: Shown) => string;
    destaqueIgual: string;
    alturaLinha: string;
    alturaLinhaAjuda: string;
    fonteJanela: string;
    fonteJanelaAjuda: string;
    paletas: string;
    paletasAjuda: string;
    cores: string;
    coresAjuda: string;
    voltarCorFabrica: string;
    jaEstaNaFabrica: string;
    previewLadder: string;
    previewSelecao: string;
  };
  teclas: {
    titulo: string;
    ajuda: string;
    voltarPadrao: string;
    ligados: string;
    mexeEmDinheiro: string;
    aperte: string;
    aperteAjuda: string;
    cliqueEAperte: string;
    tirarTecla: string;
    conflito: string;
    digitos1: string;
    digitos2: string;
    digitosAjuda: string;
    naoDispara: string;
    espaco: string;
  };
}

type StepTexts = { andando: string; ok: string; erro: string };

export interface ConfigTexts {
  titulo: string;
  voltarMercados: string;
  /** The footer under the settings card. */
  versaoApp: (version: string) => string;
  abas: Group<ConfigTabId, { label: string; sub: string }>;
  conexao: {
    titulo: string;
    assinadaAqui: string;
    polymarket: string;
    book: string;
    bookAoVivo: (connections: number) => string;
    bookAbrindo: string;
    bookSemLadder: string;
    bookServidor: string;
    statusOficial: string;
    regiao: string;
    regiaoLiberada: string;
    regiaoConsultando: string;
    catalogo: string;
    semResposta: string;
    medindo: string;
    grafico: string;
    mediana: (ms: Shown) => string;
    geral: { ok: string; neutro: string };
    topo: { polymarket: Headline; status: Headline; regiao: Headline; book: Headline; catalogo: Headline };
    status: Group<ExchangeState, string>;
  };
  carteira: {
    /** Tooltip of the ready box: the first characters of the credentials key. */
    credencial: (keyStart: string) => string;
    chavePlaceholder: string;
    enderecoPlaceholder: string;
    lembrarDestePC: string;
    carteiraPronta: string;
    carteiraRotulo: string;
    entrar: string;
    entrando: string;
    informarEndereco: string;
    coresValemSoAqui1: string;
    coresValemSoAqui2: string;
    magicKeyAjuda: string;
    esquecer: string;
    editar: string;
    nickname: string;
    opcional: string;
    comoQuerSerChamado: string;
    nicknameAjuda: string;
    enderecoPublico: string;
    enderecoAjuda1: string;
    nao: string;
    enderecoAjuda2: string;
    ativeCredenciais: string;
    conecte: string;
    conecteAjuda: string;
    login: {
      comoEntra: string;
      email: string;
      metamask: string;
      passosEmail: Steps;
      passosMetamask: Steps;
      abrir: string;
      chavePrivada: string;
      conectar: string;
      conectando: string;
    } & Group<SetupStep, StepTexts>;
  };
  avisos: {
    carteiraEncontrada: string;
    carteiraConfigurada: string;
    prontaParaOperar: (shortAddress: string) => string;
    chaveSalva: string;
    chaveNaSessao: string;
    ativando: string;
    ativar: string;
    chaveInvalida: string;
    cofreRecusou: string;
    cofreRecusouAjuda: string;
    semCarteira: string;
    semCarteiraAjuda: string;
    falhaCarteira: string;
    semNickname: string;
    carteiraEsquecida: string;
    carteiraEsquecidaAjuda: string;
  };
  coresMercados: {
    titulo: string;
    ladder: string;
    voltarFabrica: string;
    paletas: string;
    preview: string;
    cores: string;
    corNaoMexida: string;
    previewHoje: string;
  };
}

export interface AssinaturaTexts {
  chaveVazia: string;
  chaveInvalida: string;
  armePrimeiro: string;
  semCredenciais: string;
  armeAntesDaConta: string;
  carteiraNaoEDaChave: (address: string) => string;
  contaNaoConfigurada: string;
  naoArmada: string;
  versaoDesconhecida: (version: Shown) => string;
  deriveEmAjustes: string;
  derivePrimeiro: string;
  semL2Ordens: string;
  semL2Saldo: string;
  semSignatureType: string;
  configureAntesDoNickname: string;
  semAtualizacaoPendente: string;
  loteForaDaLista: (field: string) => string;
}

export interface AtualizacaoTexts {
  disponivel: (version: string) => string;
  atualizar: string;
  atualizarPara: (version: string) => string;
  baixando: (doneMb: Shown, totalMb: Shown) => string;
  baixandoSemTotal: (doneMb: Shown) => string;
  reiniciarFecha: string;
  ordensAbertas: (orders: number) => string;
  laddersAbertas: (ladders: number) => string;
  e: string;
  baixandoAgora: string;
  instalando: string;
  depois: string;
  reiniciarAgora: string;
  agoraNao: string;
  tentarDeNovo: string;
  baixarAtualizacao: string;
  falhou: string;
}

export interface TempoTexts {
  aoVivo: string;
  aguardandoResultado: string;
  emAndamento: string;
  resolvendo: string;
  comecou: (when: string) => string;
  ontemAs: (time: string) => string;
  comecando: string;
  comecaEmMin: (minutes: Shown) => string;
  resolveEmMin: (minutes: Shown) => string;
  hojeAs: (time: string) => string;
  resolveHojeAs: (time: string) => string;
  amanhaAs: (time: string) => string;
  resolveAmanha: string;
  emDias: (days: Shown) => string;
  resolveEmDias: (days: Shown) => string;
  emMeses: (months: number) => string;
  emAnos: (years: number) => string;
  filtros: Group<TimeFilterId, string>;
}

export interface Texts {
  idioma: IdiomaTexts;
  colunas: Group<ColumnId, { chip: string; desc: string }>;
  atalhos: Group<ShortcutId, Pair>;
  aparencia: AparenciaTexts;
  mercadosCores: MercadosCoresTexts;
  categorias: Group<CategoryId, string>;
  esportes: Group<SportId, string>;
  mercados: MercadosTexts;
  ladder: LadderTexts;
  grafico: GraficoTexts;
  ladderConfig: LadderConfigTexts;
  config: ConfigTexts;
  assinatura: AssinaturaTexts;
  janela: { minimizar: string; fechar: string };
  atualizacao: AtualizacaoTexts;
  book: {
    avisoDoMercado: string;
    desconectado: string;
    desconectadoAjuda: string;
    conectado: string;
    conectadoAjuda: string;
  };
  regiao: {
    soFechar: string;
    bloqueado: string;
    titulo: string;
    soFecharTexto: (region: string) => string;
    bloqueadoTexto: (region: string) => string;
    quemDecide: string;
    entendi: string;
  };
  corretora: {
    instavel: string;
    fora: string;
    ajuda: string;
    ajudaNossa: string;
    incidente: (incident: string) => string;
    normal: string;
    desconhecido: string;
  };
  avisos: {
    sucesso: string;
    ordemCancelada: string;
    erroBuscarPosicoes: string;
    erroBuscarOrdens: string;
    erroCancelar: string;
  };
  tempo: TempoTexts;
  ordenacao: Group<SortId, Pair>;
}

export type LangId = 'pt' | 'en';
