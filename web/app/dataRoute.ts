import { fetchCentral } from './central';
import { centralPaths } from './apiPaths';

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

/** Asks the default server which route market data takes. Never fails. */
export async function refreshDataRoute(): Promise<void> {
  try {
    const answer = await fetchCentral<{ dados?: unknown } | null>(centralPaths.serverData());
    const dados = answer && typeof answer === 'object' ? answer.dados : undefined;
    if (dados === 'direto' || dados === 'servidor') localStorage.setItem(DATA_ROUTE_KEY, dados);
  } catch {
    // any failure leaves the stored route as it was
  }
}
