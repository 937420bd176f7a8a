/**
 * The store's traded-volume keeper: the 12-hour cache, the history load with
 * the capture of the trades that arrive while it is out, and the opposite
 * token's trades. One per window, as the store.
 */
import type { DiagTag } from '@app/diag';
import type { BookVolume, BookVolumeFactory, VolumeHost } from '@market/bookStore/volume';
import { DEFAULT_TICK } from '@market/bookStore/bookMath';
import { readVolumeCache, writeVolumeCache } from './cache';
import { inHistoryAlready } from './exchangeTime';
import type { TradeRow } from './tradeHistory';
import './diagTags';

export const CAPTURE_MAX = 5_000;
export const RELOAD_GAP_MS = 60_000;

export interface VolumeKeeperDeps {
  history(conditionId: string): Promise<TradeRow[] | null>;
  clockOffset(): number | null;
  log(tag: DiagTag, data?: unknown): void;
  now(): number;
}

interface Captured {
  preco: number;
  size: number;
  recebidoMs: number;
}

const round6 = (x: number) => Math.round(x * 1e6) / 1e6;

export interface HistoryVolume {
  volume: Map<number, number>;
  usados: number;
  descartados: number;
  /** The newest timestamp of the used rows; null when none was used. */
  newest: number | null;
}

/** The volume of a market's history from this token's side, on the tick. */
export function historyVolume(rows: readonly TradeRow[], token: string, opposite: string, tick: number): HistoryVolume {
  const step = tick > 0 ? tick : DEFAULT_TICK;
  const volume = new Map<number, number>();
  let usados = 0;
  let newest: number | null = null;
  for (const row of rows) {
    const mine = row.asset === token;
    if (!mine && !(opposite !== '' && row.asset === opposite)) continue;
    if (!(row.price > 0 && row.price < 1 && row.size > 0)) continue;
    const p = round6(Math.round((mine ? row.price : 1 - row.price) / step) * step);
    if (!(p > 0 && p < 1)) continue;
    volume.set(p, (volume.get(p) ?? 0) + row.size);
    usados += 1;
    if (newest === null || row.timestamp > newest) newest = row.timestamp;
  }
  return { volume, usados, descartados: rows.length - usados, newest };
}

export function createVolumeKeeper(deps: VolumeKeeperDeps): BookVolumeFactory {
  return (host: VolumeHost): BookVolume => {
    let lastLoad: { token: string; at: number } | null = null;
    // One list per load in flight: a load abandoned by a new connect must not end the capture of the next one.
    const capturing = new Set<Captured[]>();

    function capture(price: number, size: number, t: number) {
      if (capturing.size === 0 || !(size > 0)) return;
      for (const list of capturing) if (list.length < CAPTURE_MAX) list.push({ preco: price, size, recebidoMs: t * 1000 });
    }

    function save(tokenId: string, volume: ReadonlyMap<number, number>) {
      if (!tokenId || tokenId !== host.token() || volume.size === 0) return;
      writeVolumeCache(tokenId, volume, deps.now());
    }

    async function loadHistory(conditionId: string, oppositeTokenId: string) {
      const token = host.token();
      if (!conditionId || !token) return;
      const started = deps.now();
      if (lastLoad && lastLoad.token === token && started - lastLoad.at < RELOAD_GAP_MS) {
        deps.log('volume.historico.pulou', { haMs: started - lastLoad.at });
        return;
      }
      const epoch = host.epoch();
      const live: Captured[] = [];
      capturing.add(live);
      let rows: TradeRow[] | null;
      try {
        rows = await deps.history(conditionId);
      } finally {
        capturing.delete(live);
      }
      if (host.epoch() !== epoch || host.token() !== token || rows === null) return;

      const h = historyVolume(rows, token, oppositeTokenId, host.tickSize());
      const volume = h.volume;
      const offset = deps.clockOffset();
      let vivoMantido = 0;
      let vivoJaNaFoto = 0;
      for (const c of live) {
        if (h.newest !== null && inHistoryAlready(c.recebidoMs, h.newest, offset)) {
          vivoJaNaFoto += 1;
          continue;
        }
        volume.set(c.preco, (volume.get(c.preco) ?? 0) + c.size);
        vivoMantido += 1;
      }
      host.setVolumeByPrice(volume);
      save(token, volume);
      lastLoad = { token, at: deps.now() };
      deps.log('volume.historico', {
        negocios: rows.length,
        usados: h.usados,
        descartados: h.descartados,
        linhas: volume.size,
        vivoMantido,
        vivoJaNaFoto,
        ms: deps.now() - started,
      });
    }

    function addOpposite(price: number, size: number) {
      if (!(price > 0 && price < 1) || !Number.isFinite(size) || !(size > 0)) return;
      const t = deps.now() / 1000;
      host.tellTrade(price, size, t);
      capture(price, size, t);
      const volume = new Map(host.volumeByPrice());
      volume.set(price, (volume.get(price) ?? 0) + size);
      host.setVolumeByPrice(volume);
    }

    return {
      cached: (tokenId) => readVolumeCache(tokenId, deps.now()),
      save,
      capture,
      loadHistory,
      addOpposite,
    };
  };
}
