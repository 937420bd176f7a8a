/** The tags order entry writes into the diagnostics log. */
declare module '@app/diag' {
  interface DiagTagMap {
    'clique.ordem': true;
    'clique.liquidez': true;
    'clique.entrada.nova': true;
    'abate.poeira': true;
    'abate.condenado': true;
    abate: true;
    'abate.abortado': true;
    'sobra.ignorada': true;
    'minimo.barrou': true;
    'ordem.cruzaria': true;
    'ack.compra': true;
    'erro.compra': true;
    'recusa.saldo': true;
    'compra.incerta': true;
  }
}
export {};
