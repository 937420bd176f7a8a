/**
 * The order-book store's hot path on a 200 + 200-level book: one price-change
 * frame of one item at a time, read (parse and normalise) and applied through
 * the store, against the bare JSON.parse of the same frames. Runs the same in
 * Node and in the browser; the caller prints the figures.
 */
import { createBookStore, type BookSocket } from '@market/bookStore/store';
import type { BookSnapshot } from '@market/bookSnapshot';

export interface BenchFigures {
  frames: number;
  batch: number;
  perFrameUs: { median: number; p99: number };
  parsePerFrameUs: { median: number; p99: number };
  framesPerSecond: number;
  parseFramesPerSecond: number;
  ratio: number;
}

const TOKEN = '71321045679252212594626385532706912750332728571942532289631379312455583992563';

function rng(seed: number) {
  let s = seed >>> 0;
  return () => (s = (s * 1664525 + 1013904223) >>> 0) / 2 ** 32;
}

function book(): BookSnapshot {
  const bids = Array.from({ length: 200 }, (_, i) => ({ price: (0.3 + i * 0.001).toFixed(3), size: String(100 + i) }));
  const asks = Array.from({ length: 200 }, (_, i) => ({ price: (0.5 + i * 0.001).toFixed(3), size: String(100 + i) }));
  return { bids, asks, last_trade_price: '0.5', tick_size: '0.001' };
}

/** Frames as the exchange's market channel sends them. */
export function makeFrames(n: number, seed = 7): string[] {
  const r = rng(seed);
  let t = 1_757_908_892_351;
  return Array.from({ length: n }, () => {
    const buy = r() < 0.5;
    const price = ((buy ? 0.3 : 0.5) + Math.floor(r() * 200) * 0.001).toFixed(3);
    const size = r() < 0.1 ? '0' : (r() * 5000).toFixed(2);
    t += 1;
    return JSON.stringify({
      market: '0x5f65177b394277fd294cd75650044e32ba009a95022d88a0c1d565897d72f8f1',
      price_changes: [
        {
          asset_id: TOKEN,
          price,
          size,
          side: buy ? 'BUY' : 'SELL',
          hash:
            '0x' +
            Math.floor(r() * 2 ** 48)
              .toString(16)
              .padStart(40, '0'),
          best_bid: '0.499',
          best_ask: '0.5',
        },
      ],
      timestamp: String(t),
      event_type: 'price_change',
    });
  });
}

const quantile = (sorted: number[], q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

function timeBatches(frames: string[], batch: number, run: (f: string) => void, now: () => number) {
  const per: number[] = [];
  let total = 0;
  for (let i = 0; i + batch <= frames.length; i += batch) {
    const t0 = now();
    for (let j = i; j < i + batch; j++) run(frames[j]);
    const dt = now() - t0;
    total += dt;
    per.push((dt * 1000) / batch);
  }
  per.sort((a, b) => a - b);
  return { median: quantile(per, 0.5), p99: quantile(per, 0.99), totalMs: total, count: per.length * batch };
}

class BenchSocket implements BookSocket {
  readyState = 1;
  onopen: BookSocket['onopen'] = null;
  onmessage: BookSocket['onmessage'] = null;
  onclose: BookSocket['onclose'] = null;
  onerror: BookSocket['onerror'] = null;
  send() {}
  close() {
    this.readyState = 3;
  }
}

export async function runBookStoreBench(
  opts: { frames?: number; batch?: number; now?: () => number } = {},
): Promise<BenchFigures> {
  const n = opts.frames ?? 200_000;
  const batch = opts.batch ?? 1_000;
  const now = opts.now ?? (() => performance.now());
  const frames = makeFrames(n);
  const warm = makeFrames(20_000, 11);

  let socket: BenchSocket | null = null;
  const store = createBookStore({
    bookSnapshot: async () => book(),
    openSocket: () => (socket = new BenchSocket()),
    socketUrl: () => 'wss://bench',
    dataRoute: () => 'direct',
    logDiag: () => {},
    texts: () => ({ conectado: '', conectadoAjuda: '', desconectado: '', desconectadoAjuda: '', avisoDoMercado: '' }),
    initialSelectedSize: () => 100,
  });
  const s = store.useBookStore;
  let rows = 0;
  // One per-price selector's worth of subscribers, as a ladder grid holds them.
  s.subscribe((st, prev) => {
    if (st.bids !== prev.bids || st.asks !== prev.asks) rows++;
  });
  s.getState().connect(TOKEN);
  socket!.onopen?.({});
  await new Promise((r) => setTimeout(r, 0));
  if (s.getState().bids.size !== 200 || s.getState().asks.size !== 200) throw new Error('bench book not laid');

  const feed = (f: string) => socket!.onmessage!({ data: f });
  for (const f of warm) feed(f);
  for (const f of warm) JSON.parse(f);

  const parse = timeBatches(frames, batch, (f) => JSON.parse(f), now);
  const full = timeBatches(frames, batch, feed, now);
  s.getState().disconnect();
  if (rows === 0) throw new Error('no update published');

  return {
    frames: full.count,
    batch,
    perFrameUs: { median: full.median, p99: full.p99 },
    parsePerFrameUs: { median: parse.median, p99: parse.p99 },
    framesPerSecond: (full.count / full.totalMs) * 1000,
    parseFramesPerSecond: (parse.count / parse.totalMs) * 1000,
    ratio: full.totalMs / parse.totalMs,
  };
}
