declare module '@app/diag' {
  interface DiagTagMap {
    'servidor.escolhido': true;
  }
}

export {};
