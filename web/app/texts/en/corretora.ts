import type { Texts } from '../shape';

export const corretora: Texts['corretora'] = {
  instavel: 'POLYMARKET UNSTABLE',
  fora: 'POLYMARKET DOWN',
  ajuda:
    "The exchange is having problems. Orders may be rejected and what you see on screen may not match what's there. This is not the app.",
  ajudaNossa:
    "The exchange just rejected an order. It may be unavailable — what you see on screen may not match what's there. This is not the app.",
  incidente: (incident) => `Incident reported by Polymarket: ${incident}`,
  normal: 'Polymarket operating normally',
  desconhecido: 'Polymarket status unknown',
};
