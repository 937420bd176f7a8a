/** Diagnostics tags the ladder's own code writes. */
export {};

declare module '@app/diag' {
  interface DiagTagMap {
    'ordens.vazia': true;
    'ordens.paginadas': true;
    'assinatura.versaoMudou': true;
  }
}
