/** Diagnostics tags the ladder's own code writes. */
export {};

declare module '@app/diag' {
  interface DiagTagMap {
    'ordens.vazia': true;
    'ordens.paginadas': true;
    'assinatura.versaoMudou': true;
    'ordens.atrasada': true;
    'ordens.lidas': true;
    'rest.posicao': true;
    'taxa.fonte': true;
    'pnl.exibido': true;
    'clique.pressionou': true;
  }
}
