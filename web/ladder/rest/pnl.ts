/** A market's positions, realized profit and fills from the data API, and the trader's positions. */
import { dataApiPaths } from '@app/apiPaths';
import { fetchPaged, type PagedRows } from '@app/dataApi';
import { probeFeeFields } from '@app/diag';
import { PAGE_LIMIT } from '@app/endpoints';
import {
  ACTIVITY_TYPES,
  mergePositions,
  realizedFromActivity,
  tagTakerMaker,
  type MergedPosition,
} from '../math/realizedActivity';
import type { Fill } from '../math/records';
import { dataApiGet } from './exchange';
import { parseDataApiPosition, parseDataApiTrade, readFills, type DataApiPosition } from './records';

const POSITION_PAGES = 10;
const ACTIVITY_PAGES = 50;
const TRADE_PAGES = 50;
const KEPT_ACTIVITY = new Set(['TRADE', 'MERGE']);

export interface MarketPnl {
  positions: MergedPosition[];
  realized: number;
  fills: Fill[];
  /** Other activity was present, the activity was cut short or a merge could not be matched. */
  approx: boolean;
  /** Every trade was read, so fills carry taker and maker. */
  taxaConhecida: boolean;
}

export async function marketPnl(condition: string, wallet: string): Promise<MarketPnl> {
  const market = { user: wallet, condition };
  const trades = (takerOnly: boolean): Promise<PagedRows | null> =>
    fetchPaged(
      dataApiGet,
      dataApiPaths.trades(),
      { ...market, start: 1, limit: PAGE_LIMIT, taker_only: String(takerOnly) },
      TRADE_PAGES,
    ).catch(() => null);
  const [positions, activity, allTrades, takerTrades] = await Promise.all([
    fetchPaged(dataApiGet, dataApiPaths.positions(), { ...market, limit: PAGE_LIMIT }, POSITION_PAGES),
    fetchPaged(
      dataApiGet,
      dataApiPaths.activity(),
      { ...market, type: ['TRADE', ...ACTIVITY_TYPES].join(','), sort_direction: 'ASC', start: 1, limit: PAGE_LIMIT },
      ACTIVITY_PAGES,
    ),
    trades(false),
    trades(true),
  ]);

  let other = false;
  const kept = activity.linhas.filter((row) => {
    const type = (typeof row.type === 'string' ? row.type : '').toUpperCase();
    if (type === '' || KEPT_ACTIVITY.has(type)) return true;
    other = true;
    return false;
  });
  probeFeeFields('rest.activity.campos', kept[0]);
  const a = realizedFromActivity(kept.map(parseDataApiTrade));
  const complete = allTrades !== null && takerTrades !== null && !allTrades.cortado && !takerTrades.cortado && !activity.cortado;
  const fills = readFills(kept);
  return {
    positions: mergePositions(positions.linhas.map(parseDataApiPosition), a),
    realized: a.realized,
    fills: complete
      ? tagTakerMaker(fills, allTrades.linhas.map(parseDataApiTrade), takerTrades.linhas.map(parseDataApiTrade))
      : fills,
    approx: other || activity.cortado || a.aproximado === true,
    taxaConhecida: complete,
  };
}

/** Every position of a wallet (at most ten pages). */
export async function positionsOf(wallet: string): Promise<DataApiPosition[]> {
  const { linhas } = await fetchPaged(dataApiGet, dataApiPaths.positions(), { user: wallet, limit: PAGE_LIMIT }, POSITION_PAGES);
  return linhas.map(parseDataApiPosition);
}
