declare module '@app/diag' {
  interface DiagTagMap {
    'volume.historico': true;
    'volume.historico.falhou': true;
    'volume.historico.cortado': true;
    'volume.historico.pulou': true;
    'vol.oposto.aberto': true;
    'vol.oposto': true;
  }
}

export {};
