/** The tags merges and version-2 approvals write into the diagnostics log. */
export {};

declare module '@app/diag' {
  interface DiagTagMap {
    'juntar.auto': true;
    'juntar.clique': true;
    'juntar.estado': true;
    'juntar.resultado': true;
    'juntar.erro': true;
    'juntar.vigia': true;
    'v2.carteira': true;
    'v2.carteira.erro': true;
    'v2.liberar.clique': true;
    'v2.liberar.estado': true;
    'v2.liberar.resultado': true;
    'v2.liberar.erro': true;
  }
}
