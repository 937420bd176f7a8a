/** The tags the sending of an order writes into the diagnostics log. */
declare module '@app/diag' {
  interface DiagTagMap {
    'tick.recusado': true;
    'otimista.compra': true;
  }
}
export {};
