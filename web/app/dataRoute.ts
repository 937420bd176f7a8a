import { fetchCentral } from './central';
import { centralPaths } from './apiPaths';
import { isRecord } from './guards';

export type Route = 'direct' | 'indirect';

export const DATA_ROUTE_KEY = 'velatrix_dados';

/** Trading always talks to the exchange's own hosts. */
export function orderRoute(): Route {
  return 'direct';
}

/** The route of market data, as central last said; read afresh on every call. */
export function dataRoute(): Route {
  try {
    return localStorage.getItem(DATA_ROUTE_KEY) === 'servidor' ? 'indirect' : 'direct';
  } catch {
    return 'direct';
  }
}

/** Central's answer to "/servidor/dados"; anything but an object names no route. */
function parseServerData(answer: unknown): { dados?: unknown } {
  return isRecord(answer) ? { dados: answer.dados } : {};
}

/** Asks the default server which route market data takes. Never fails. */
export async function refreshDataRoute(): Promise<void> {
  try {
    const { dados } = await fetchCentral(centralPaths.serverData(), undefined, parseServerData);
    if (dados === 'direto' || dados === 'servidor') localStorage.setItem(DATA_ROUTE_KEY, dados);
  } catch {
    // any failure leaves the stored route as it was
  }
}
