import type { Texts } from '../shape';
import { idioma } from './idioma';
import { colunas } from './colunas';
import { atalhos } from './atalhos';
import { aparencia } from './aparencia';
import { mercadosCores } from './mercadosCores';
import { categorias } from './categorias';
import { esportes } from './esportes';
import { mercados } from './mercados';
import { ladder } from './ladder';
import { grafico } from './grafico';
import { ladderConfig } from './ladderConfig';
import { config } from './config';
import { assinatura } from './assinatura';
import { janela } from './janela';
import { atualizacao } from './atualizacao';
import { book } from './book';
import { regiao } from './regiao';
import { corretora } from './corretora';
import { avisos } from './avisos';
import { tempo } from './tempo';
import { ordenacao } from './ordenacao';

/** English: a translation of the Portuguese table. */
export const TEXTS_EN: Texts = {
  idioma,
  colunas,
  atalhos,
  aparencia,
  mercadosCores,
  categorias,
  esportes,
  mercados,
  ladder,
  grafico,
  ladderConfig,
  config,
  assinatura,
  janela,
  atualizacao,
  book,
  regiao,
  corretora,
  avisos,
  tempo,
  ordenacao,
};
