/** The tags the ladder window writes into the diagnostics log. */
declare module '@app/diag' {
  interface DiagTagMap {
    'ordem.morta': true;
    'taxa.mercado': true;
    'plantada.velha': true;
    'plantada.vista': true;
    'posicao.exibida': true;
    'fillsVistos.lidos': true;
  }
}
export {};
