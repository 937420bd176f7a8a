/** The frame's text groups: language, appearance, settings, signing, updates, window, region, exchange. */
import type {
  ConfigTabId,
  ExchangeState,
  FontId,
  LadderColorGroupId,
  LadderColorSlotId,
  LadderPaletteId,
  SetupStep,
} from '../appIds';
import type { Group, Headline, Pair, Shown, Steps } from './kinds';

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

export interface JanelaTexts {
  minimizar: string;
  fechar: string;
}

export interface RegiaoTexts {
  soFechar: string;
  bloqueado: string;
  titulo: string;
  soFecharTexto: (region: string) => string;
  bloqueadoTexto: (region: string) => string;
  quemDecide: string;
  entendi: string;
}

export interface CorretoraTexts {
  instavel: string;
  fora: string;
  ajuda: string;
  ajudaNossa: string;
  incidente: (incident: string) => string;
  normal: string;
  desconhecido: string;
}
