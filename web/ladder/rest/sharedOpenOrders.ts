import type { OpenOrderRow } from '../math/records';
import { openOrdersRead } from './exchange';

export interface SharedOpenOrders {
  ordens: OpenOrderRow[];
  /** "memoria" and "outra-janela" once reads are shared among windows. */
  fonte: 'memoria' | 'outra-janela' | 'propria';
}

/**
 * The trader's open orders, read no earlier than `desde`. Windows do not
 * share reads yet, so every call reads for itself.
 */
export async function sharedOpenOrders(_desde: number = Date.now()): Promise<SharedOpenOrders> {
  return { ordens: await openOrdersRead(), fonte: 'propria' };
}
