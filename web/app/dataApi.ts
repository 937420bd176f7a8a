import { isRecord, toNumber } from './guards';

/** One page of a data-API list. */
export interface DataApiPage {
  data?: unknown;
  pagination?: { next_cursor?: unknown };
}

export interface PagedRows {
  linhas: Record<string, unknown>[];
  cortado: boolean;
}

/** A page's rows (entries that are not objects dropped) and its cursor (null on the last page). */
function readDataApiPage(answer: unknown): { rows: Record<string, unknown>[]; next: string | null } {
  if (!isRecord(answer)) return { rows: [], next: null };
  const rows = Array.isArray(answer.data) ? answer.data.filter(isRecord) : [];
  const next = isRecord(answer.pagination) ? answer.pagination.next_cursor : undefined;
  return { rows, next: typeof next === 'string' && next !== '' ? next : null };
}

/**
 * Reads a cursor-paged data-API list. `fetchJson` is the caller's request
 * routine (it prefixes the host and decides the error form); an empty page
 * that still announces a cursor does not end paging.
 */
export async function fetchPaged(
  fetchJson: (pathAndQuery: string) => Promise<unknown>,
  path: string,
  params: Record<string, string | number | boolean>,
  maxPages: number,
): Promise<PagedRows> {
  const linhas: Record<string, unknown>[] = [];
  let cursor: string | null = null;
  for (let page = 0; page < maxPages; page++) {
    const q = new URLSearchParams();
    for (const [k, v] of Object.entries(params)) q.append(k, String(v));
    if (page > 0 && cursor != null) q.append('cursor', cursor);
    const { rows, next } = readDataApiPage(await fetchJson(`${path}?${q}`));
    linhas.push(...rows);
    if (next === null) return { linhas, cortado: false };
    cursor = next;
  }
  return { linhas, cortado: true };
}

/** Adds the version-1 field names to a version-2 position row. */
export function adaptCentralPosition<T>(row: T): T {
  if (!isRecord(row)) return row;
  // A text is read whole: "12abc" is no size.
  const n = toNumber(row.current_size);
  return {
    ...row,
    size: Number.isFinite(n) ? n : 0,
    cur_price: row.current_price,
    initial_value: row.entry_cost_usdc,
    cash_pnl: row.unrealized_pnl,
  };
}
