/** The ladder's text groups: the window, its notices, its settings and the book's state. */
import type { ColumnId, LadderConfigTabId, MergeRefusal, ValueMode } from '../ladderIds';
import type { Group, Shown } from './kinds';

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
  valores: Group<ValueMode, { label: string; hint: string }>;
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

/** The market feed's state in the ladder. */
export interface BookTexts {
  avisoDoMercado: string;
  desconectado: string;
  desconectadoAjuda: string;
  conectado: string;
  conectadoAjuda: string;
}
