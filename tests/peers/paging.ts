import type { RecordedRequest } from './registry';

/**
 * One page of a data-API list, as the data API pages it: `limit` rows from
 * the offset its opaque `cursor` names, and the next cursor ('' on the last
 * page).
 */
export function dataApiPage(
  rows: readonly unknown[],
  req: RecordedRequest,
): { data: unknown[]; pagination: { next_cursor: string } } {
  const limit = Math.max(1, Number(req.query.limit ?? 100) || 100);
  const from = req.query.cursor ? Number(Buffer.from(req.query.cursor, 'base64').toString('utf8')) || 0 : 0;
  const data = rows.slice(from, from + limit);
  const next = from + limit < rows.length ? Buffer.from(String(from + limit)).toString('base64') : '';
  return { data, pagination: { next_cursor: next } };
}

/**
 * The same page in the data API's version-2 form: `data` null when there is
 * no row, and `limit`, `offset`, `has_more` and `next_cursor` (null on the
 * last page) in its pagination.
 */
export function dataApiV2Page(rows: readonly unknown[], req: RecordedRequest) {
  const page = dataApiPage(rows, req);
  const limit = Math.max(1, Number(req.query.limit ?? 100) || 100);
  const offset = req.query.cursor ? Number(Buffer.from(req.query.cursor, 'base64').toString('utf8')) || 0 : 0;
  const next = page.pagination.next_cursor;
  return {
    data: page.data.length ? page.data : null,
    pagination: { limit, offset, has_more: next !== '', next_cursor: next || null },
  };
}

/** Rows of one market when the query names a condition. */
export function ofCondition<T extends { conditionId?: unknown; condition_id?: unknown }>(
  rows: readonly T[],
  req: RecordedRequest,
): T[] {
  const c = req.query.condition;
  return c ? rows.filter((r) => (r.conditionId ?? r.condition_id) === c) : [...rows];
}
