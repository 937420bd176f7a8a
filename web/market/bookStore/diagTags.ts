declare module '@app/diag' {
  interface DiagTagMap {
    'book.abrindo': true;
    'book.falhou.construtor': true;
    'book.aberto': true;
    'book.fechou': true;
    'book.reconexao.ignorada': true;
    'book.reconecta.em': true;
    'book.snapshot': true;
    'book.snapshot.falhou': true;
    'book.cruzou': true;
    'book.cruzadoNaFonte': true;
    'book.conferencia': true;
    'book.conferencia.erro': true;
    'book.silencio': true;
    'book.voltou': true;
    'book.silencio.cura': true;
  }
}

export {};
