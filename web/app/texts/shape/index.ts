/**
 * The shape of a text table. Both languages' tables are typed by it, so a
 * missing key, an extra key or an entry of the wrong kind does not compile.
 * Each area's groups are declared beside the others of that area; their keys
 * come from the area's id sets (`appIds`, `marketIds`, `ladderIds`).
 */
import type { CategoryId, SortId, SportId } from '../marketIds';
import type { ColumnId, ShortcutId } from '../ladderIds';
import type {
  AparenciaTexts,
  AssinaturaTexts,
  AtualizacaoTexts,
  ConfigTexts,
  CorretoraTexts,
  IdiomaTexts,
  JanelaTexts,
  RegiaoTexts,
} from './app';
import type { Group, Pair } from './kinds';
import type { BookTexts, LadderConfigTexts, LadderTexts } from './ladder';
import type { GraficoTexts, MercadosAvisosTexts, MercadosCoresTexts, MercadosTexts, TempoTexts } from './market';

export type { Group, Headline, Pair, Shown, Steps } from './kinds';
export type * from './app';
export type * from './market';
export type * from './ladder';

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
  janela: JanelaTexts;
  atualizacao: AtualizacaoTexts;
  book: BookTexts;
  regiao: RegiaoTexts;
  corretora: CorretoraTexts;
  avisos: MercadosAvisosTexts;
  tempo: TempoTexts;
  ordenacao: Group<SortId, Pair>;
}

export type LangId = 'pt' | 'en';
