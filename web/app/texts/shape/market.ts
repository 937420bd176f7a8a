/** The markets area's text groups: the list, its colours, the chart, time and the page's notices. */
import type { MarketsColorGroupId, MarketsColorSlotId, MarketsPaletteId, TimeFilterId } from '../marketIds';
import type { Group, Pair, Shown } from './kinds';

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

/** The markets page's notices. */
export interface MercadosAvisosTexts {
  sucesso: string;
  ordemCancelada: string;
  erroBuscarPosicoes: string;
  erroBuscarOrdens: string;
  erroCancelar: string;
}
