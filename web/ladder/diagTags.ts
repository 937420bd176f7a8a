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
    'cancel.resposta': true;
    'cancel.terminal': true;
    'cancel.sonda': true;
    'cancel.clique': true;
    'cancel.retentativa': true;
    'ordem.verdade': true;
    'reserva.solta': true;
    'ws.bruto': true;
    'ws.trade': true;
    'ws.order': true;
    'order.descartado': true;
    'order.desconta.falhado': true;
    'ordem.matched.recuou': true;
    'trade.falhou': true;
    'trade.descartado': true;
    'trade.desfeito': true;
    'preco.corrigido': true;
    'book.mudo': true;
    'resto.veredito': true;
  }
}
