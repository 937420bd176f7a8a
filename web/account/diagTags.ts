/** Diagnostics tags the account and signing code writes. */
export {};

declare module '@app/diag' {
  interface DiagTagMap {
    'cofre.recusou': true;
    'relogio.fora.de.hora': true;
    'relogio.recusado': true;
    'conta.descoberta': true;
    'assinatura.tick': true;
    'assinatura.repreco': true;
    'assinatura.contexto': true;
    'assinatura.aquecida': true;
  }
}
