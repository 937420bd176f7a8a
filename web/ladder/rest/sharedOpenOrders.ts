import { funderOf } from '@account/account';
import { leitorDeOrdens, type OrdersRead } from '@ladder/openOrdersShare/coordinator';
import { openOrdersRead } from './exchange';

export type SharedOpenOrders = OrdersRead;

/**
 * The trader's open orders, read no earlier than `desde`, shared with the
 * other windows: a list read or being read by another window is taken
 * instead of asking the exchange again.
 */
export async function sharedOpenOrders(desde: number = Date.now()): Promise<SharedOpenOrders> {
  let conta: string;
  try {
    conta = (await funderOf()).toLowerCase();
  } catch {
    // No account to share under: the read itself says what is missing.
    return { ordens: await openOrdersRead(), fonte: 'propria' };
  }
  return leitorDeOrdens().ler(conta, desde, openOrdersRead);
}
