import type { Texts } from '../shape';

export const regiao: Texts['regiao'] = {
  soFechar: 'Close only',
  bloqueado: 'Blocked',
  titulo: 'Polymarket regional restriction',
  soFecharTexto: (region) =>
    `Polymarket sees your connection in ${region}. In this region it only accepts CLOSING positions: orders that open or increase a position are rejected by Polymarket. Selling what you already hold and cancelling orders still work.`,
  bloqueadoTexto: (region) =>
    `Polymarket sees your connection in ${region}. In this region it accepts no orders at all, not even to close positions.`,
  quemDecide: 'Polymarket enforces this based on where your connection is.',
  entendi: 'Got it',
};
