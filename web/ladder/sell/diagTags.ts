/** The tags sales, exits and the market close write into the diagnostics log. */
declare module '@app/diag' {
  interface DiagTagMap {
    'ack.venda': true;
    'erro.venda': true;
    'venda.recusa': true;
    'venda.retentativa': true;
    'venda.fechadaPeloPendente': true;
    'venda.incerta': true;
    'posicao.pelo.saldo': true;
    'fechar.so.pares': true;
    'fechar.clique': true;
    'fechar.cancelou': true;
    'erro.cancelar': true;
    'clique.saida': true;
    'saida.cancelou': true;
    'saida.livre': true;
    'saida.liquidez': true;
    'saida.sem.caminho': true;
    'saida.emCurso': true;
    'fechar.emCurso': true;
  }
}
export {};
