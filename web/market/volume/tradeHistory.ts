/**
 * A market's trade history, from the data API on the direct route or from
 * the vendor's server on the indirect one, and the window's 60-second
 * sharing of the full history between the volume loader and the chart.
 */
import { centralPaths, dataApiPaths } from '@app/apiPaths';
import { fetchPaged } from '@app/dataApi';
import { dataRoute, type Route } from '@app/dataRoute';
import { logDiag, type DiagTag } from '@app/diag';
import { fetchApi } from '@app/central';
import { DATA_API_URL, PAGE_LIMIT } from '@app/endpoints';
import { isRecord } from '@app/guards';
import { requestJson, type RequestFailure } from '@app/requestJson';
import './diagTags';

export interface TradeRow {
  asset: string;
  price: number;
  size: number;
  /** Unix seconds; 0 when absent. */
  timestamp: number;
}

const number = (v: unknown): number => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : NaN;
};

const idText = (v: unknown): string | null =>
  typeof v === 'string' ? v : typeof v === 'number' || typeof v === 'bigint' ? String(v) : null;

/** One row of either source; what is missing reads as empty, NaN or 0 and is filtered by the readers. */
export function parseTradeRow(raw: unknown): TradeRow {
  const r = isRecord(raw) ? raw : {};
  const ts = number(r.timestamp);
  return {
    asset: idText(r.asset) ?? idText(r.token_id) ?? '',
    price: number(r.price),
    size: number(r.size),
    timestamp: Number.isFinite(ts) ? ts : 0,
  };
}

export const FULL_HISTORY_PAGES = 20;
export const HISTORY_SHARE_MS = 60_000;

export interface TradeHistoryDeps {
  route(): Route;
  /** GET of a path and query on the data API; resolves with the parsed answer. */
  dataApi(pathAndQuery: string): Promise<unknown>;
  central(path: string): Promise<unknown>;
  log(tag: DiagTag, data?: unknown): void;
  now(): number;
}

const dataApiFailure = (f: RequestFailure) => new Error(f.kind === 'status' ? `data-api ${f.status}` : f.message);

// The pages are read row by row by `fetchPaged` and `parseTradeRow`.
async function dataApiGet(pathAndQuery: string): Promise<unknown> {
  const { data } = await requestJson(DATA_API_URL + pathAndQuery, {}, { parse: (page) => page, fail: dataApiFailure });
  return data;
}

const defaultDeps: TradeHistoryDeps = {
  route: dataRoute,
  dataApi: dataApiGet,
  central: (path) => fetchApi(path),
  log: logDiag,
  now: () => Date.now(),
};

export interface TradeHistory {
  loadTradeHistory(conditionId: string, pages?: number): Promise<TradeRow[] | null>;
  cachedTradeHistory(conditionId: string): Promise<TradeRow[] | null>;
}

export function createTradeHistory(deps: TradeHistoryDeps = defaultDeps): TradeHistory {
  const shared = new Map<string, { em: number; pedido: Promise<TradeRow[] | null> }>();

  async function loadTradeHistory(conditionId: string, pages = FULL_HISTORY_PAGES): Promise<TradeRow[] | null> {
    if (!conditionId) return null;
    const n = Math.min(FULL_HISTORY_PAGES, Math.max(1, Math.floor(Number.isFinite(pages) ? pages : FULL_HISTORY_PAGES)));
    const route = deps.route();
    try {
      let rows: unknown[];
      if (route === 'direct') {
        const paged = await fetchPaged(
          deps.dataApi,
          dataApiPaths.trades(),
          { condition: conditionId, taker_only: 'true', limit: PAGE_LIMIT },
          n,
        );
        rows = paged.linhas;
        if (paged.cortado && n === FULL_HISTORY_PAGES) deps.log('volume.historico.cortado', { linhas: rows.length });
      } else {
        const answer = await deps.central(centralPaths.dataTrades(conditionId, n === FULL_HISTORY_PAGES ? 20_000 : 1_000 * n));
        rows = Array.isArray(answer) ? answer : [];
      }
      return rows.map(parseTradeRow);
    } catch (err) {
      deps.log('volume.historico.falhou', {
        modo: route,
        motivo: (err instanceof Error ? err.message : String(err)).slice(0, 80),
      });
      return null;
    }
  }

  function cachedTradeHistory(conditionId: string): Promise<TradeRow[] | null> {
    const held = shared.get(conditionId);
    if (held && deps.now() - held.em < HISTORY_SHARE_MS) return held.pedido;
    const pedido = loadTradeHistory(conditionId, FULL_HISTORY_PAGES);
    shared.set(conditionId, { em: deps.now(), pedido });
    // A failure is forgotten at once so the next caller tries again.
    void pedido.then((rows) => {
      if (rows === null && shared.get(conditionId)?.pedido === pedido) shared.delete(conditionId);
    });
    return pedido;
  }

  return { loadTradeHistory, cachedTradeHistory };
}

const windowHistory = createTradeHistory();

export const loadTradeHistory = windowHistory.loadTradeHistory;
export const cachedTradeHistory = windowHistory.cachedTradeHistory;
