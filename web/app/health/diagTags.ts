/** Tags the health readings write. */
export {};

declare module '@app/diag' {
  interface DiagTagMap {
    'polymarket.status': true;
    'corretora.fora': true;
    regiao: true;
    'regiao.falhou': true;
    'regiao.expirou': true;
  }
}
