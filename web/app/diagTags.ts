/** Tags the frame itself writes: the fee-field probe's, one per probed API answer. */
export {};

declare module '@app/diag' {
  interface DiagTagMap {
    'rest.vps.campos': true;
    'rest.vps.fill.campos': true;
    'rest.activity.campos': true;
    'ws.trade.campos': true;
  }
}
