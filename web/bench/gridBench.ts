/**
 * The ladder grid under a live book, in headless Chromium against the market
 * peer, beside the same page idle in the same run:
 *   cd web && npm run build && npx vitest run --config bench/vitest.grid.config.ts
 */
import type { Page } from 'playwright-core';
import { startPeers } from '@peers/peers';
import { centreOn, ladderPair, layPair, openLadder, startLadderApp } from '../../tests/e2e/harness';

const PAIR = ladderPair('7', 'Bench');
const TOKEN = PAIR.token;

interface Case {
  tick: string;
  best: [number, number];
  deepBids: number[];
  deepAsks: number[];
  trades: number[];
}

function caseFor(tick: string): Case {
  const t = Number(tick);
  const d = tick.split('.')[1].length;
  const at = (k: number) => Number((0.42 + k * t).toFixed(d));
  const range = (a: number, b: number) => Array.from({ length: b - a + 1 }, (_, i) => at(a + i));
  return { tick, best: [at(-1), at(1)], deepBids: range(-12, -3), deepAsks: range(3, 12), trades: [at(-1), at(0), at(1)] };
}

/** A seeded generator, so every run sends the same stream. */
function rng(seed: number) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const quantile = (xs: number[], q: number) => {
  if (xs.length === 0) return NaN;
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

const sleepUntil = (t: number) =>
  new Promise<void>((r) => setTimeout(r, Math.max(0, t - performance.timeOrigin - performance.now())));
const nowMs = () => performance.timeOrigin + performance.now();

/** Page side: frame intervals while scrolling, long tasks, and the time each depth or volume text appeared. */
async function startProbe(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as Record<string, unknown>;
    const scroller = document.querySelector<HTMLElement>('[data-ladder-scroll]')!;
    const frames: number[] = [];
    const longTasks: number[] = [];
    const seen: { text: string; row: string | null; t: number }[] = [];
    let last = 0;
    let dir = 1;
    let running = true;
    const tick = (t: number) => {
      if (!running) return;
      if (last) frames.push(t - last);
      last = t;
      scroller.scrollTop += dir * 2;
      dir = -dir;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    const po = new PerformanceObserver((l) => l.getEntries().forEach((e) => longTasks.push(e.duration)));
    po.observe({ type: 'longtask', buffered: false });
    const mo = new MutationObserver((records) => {
      const t = performance.timeOrigin + performance.now();
      for (const r of records) {
        const node = r.type === 'characterData' ? r.target.parentElement : (r.target as Element);
        const cellEl = node?.closest?.('[data-col]');
        if (!cellEl) continue;
        const col = cellEl.getAttribute('data-col');
        if (col !== 'back' && col !== 'lay' && col !== 'vol') continue;
        seen.push({ text: cellEl.textContent ?? '', row: cellEl.parentElement?.getAttribute('data-price') ?? null, t });
      }
    });
    mo.observe(scroller, { subtree: true, childList: true, characterData: true });
    w.__probe = {
      stop: () => {
        running = false;
        po.disconnect();
        mo.disconnect();
        return { frames, longTasks, seen };
      },
    };
  });
}

type ProbeResult = { frames: number[]; longTasks: number[]; seen: { text: string; row: string | null; t: number }[] };
const stopProbe = (page: Page) => page.evaluate(() => (window as unknown as { __probe: { stop(): ProbeResult } }).__probe.stop());

export async function runGridBench({ seconds = 8 }: { seconds?: number } = {}): Promise<string> {
  const peers = await startPeers();
  const app = await startLadderApp(peers, { viewport: { width: 320, height: 900 } });
  const lines: string[] = [];
  try {
    for (const tick of ['0.01', '0.0001']) {
      const c = caseFor(tick);
      const fmt = (p: number) => p.toFixed(tick.split('.')[1].length);
      layPair(peers, PAIR, {
        market: { tick, fd: null },
        book: {
          bids: [{ price: fmt(c.best[0]), size: '500' }, ...c.deepBids.map((p) => ({ price: fmt(p), size: '100' }))],
          asks: [{ price: fmt(c.best[1]), size: '500' }, ...c.deepAsks.map((p) => ({ price: fmt(p), size: '100' }))],
          tick_size: tick,
          last_trade_price: fmt(c.trades[1]),
        },
      });
      const page = await openLadder(app, `bench-${tick}`, PAIR, {
        layout: { groupTicks: false, valueMode: 'cotas' },
        session: { ordersVisible: false, graficoVisivel: false },
      });
      // Centre once the book is in, so that the rows the stream changes are in view.
      await centreOn(page, String(c.best[0]), '500');
      await page.waitForTimeout(500);

      // Idle reference: the same page scrolling, no messages.
      await startProbe(page);
      await page.waitForTimeout(seconds * 500);
      const idle = await stopProbe(page);
      const idleMedian = quantile(idle.frames, 0.5);
      const idleP95 = quantile(idle.frames, 0.95);

      // Stream: 200 messages/s, 80 % deep levels, 20 % top of book, with trades.
      const random = rng(42);
      const sent = new Map<string, number>();
      let seq = 1;
      let deep = 0;
      const sendOne = (mix: boolean) => {
        const size = String(seq++);
        const r = random();
        const key = (row: number) => `${row}|${Number(size).toLocaleString('pt-BR')}`;
        if (!mix || r < 0.8) {
          const bid = random() < 0.5;
          const list = bid ? c.deepBids : c.deepAsks;
          const p = list[Math.floor(random() * list.length)];
          peers.state.market.pushPriceChange(TOKEN, [{ price: fmt(p), size, side: bid ? 'BUY' : 'SELL' }]);
          sent.set(key(p), nowMs());
          deep++;
        } else if (r < 0.95) {
          const bid = random() < 0.5;
          const p = bid ? c.best[0] : c.best[1];
          peers.state.market.pushPriceChange(TOKEN, [{ price: fmt(p), size, side: bid ? 'BUY' : 'SELL' }]);
          sent.set(key(p), nowMs());
        } else {
          const p = c.trades[Math.floor(random() * c.trades.length)];
          peers.state.market.pushTrade(TOKEN, { price: fmt(p), size: '1', side: 'BUY' });
        }
        return size;
      };
      await startProbe(page);
      const start = nowMs();
      const n = seconds * 200;
      for (let i = 0; i < n; i++) {
        await sleepUntil(start + i * 5);
        sendOne(true);
      }
      await page.waitForTimeout(300);
      const stream = await stopProbe(page);

      // Burst: 1,000 deep-level messages in one second.
      await startProbe(page);
      const burstStart = nowMs();
      let lastKey = '';
      for (let i = 0; i < 1000; i++) {
        await sleepUntil(burstStart + i);
        const bid = i % 2 === 0;
        const list = bid ? c.deepBids : c.deepAsks;
        const p = list[i % list.length];
        const size = String(seq++);
        peers.state.market.pushPriceChange(TOKEN, [{ price: fmt(p), size, side: bid ? 'BUY' : 'SELL' }]);
        lastKey = `${p}|${Number(size).toLocaleString('pt-BR')}`;
      }
      const burstEnd = nowMs();
      await page.waitForTimeout(1000);
      const burst = await stopProbe(page);

      const latencies: number[] = [];
      const rowsPerMessage = new Map<number, Set<string>>();
      for (const s of stream.seen) {
        const k = `${Number(s.row)}|${s.text}`;
        const t0 = sent.get(k);
        if (t0 != null) {
          latencies.push(s.t - t0);
          sent.delete(k);
        }
      }
      // Rows whose cells changed, per deep-level message (the DOM's view of redraws).
      const byRow = new Set(stream.seen.filter((s) => s.row).map((s) => `${s.row}@${Math.round(s.t)}`));
      void rowsPerMessage;
      const lastShown = burst.seen.find((s) => `${Number(s.row)}|${s.text}` === lastKey);
      const lastAfterEnd = lastShown ? lastShown.t - burstEnd : NaN;
      const streamP95 = quantile(stream.frames, 0.95);
      const latP95 = quantile(latencies, 0.95);
      const long = (xs: number[]) => `${xs.length} (longest ${xs.length ? Math.max(...xs).toFixed(0) : 0} ms)`;
      lines.push(
        `tick ${tick}, one row per tick, ${await page.locator('.gt-row').count()} rows mounted`,
        `  idle:   frame interval median ${idleMedian.toFixed(2)} ms, p95 ${idleP95.toFixed(2)} ms, long tasks ${long(idle.longTasks)}`,
        `  stream: frame interval median ${quantile(stream.frames, 0.5).toFixed(2)} ms, p95 ${streamP95.toFixed(2)} ms, long tasks ${long(stream.longTasks)}`,
        `  message to DOM: p50 ${quantile(latencies, 0.5).toFixed(2)} ms, p95 ${latP95.toFixed(2)} ms (${latencies.length} matched)`,
        `  rows changed in the DOM per deep-level message: ${(byRow.size / Math.max(1, deep)).toFixed(2)}`,
        `  burst: frame p95 ${quantile(burst.frames, 0.95).toFixed(2)} ms, long tasks ${long(burst.longTasks)}, last value shown ${lastAfterEnd.toFixed(1)} ms after the burst's end`,
        `  ratios: stream p95 ÷ idle p95 = ${(streamP95 / idleP95).toFixed(3)} (goal ≤ 1.1); message-to-DOM p95 ÷ idle frame = ${(latP95 / idleMedian).toFixed(2)} (goal ≤ 2); burst's last value ÷ idle frame = ${(lastAfterEnd / idleMedian).toFixed(2)} (goal ≤ 15)`,
      );
      console.log(lines.slice(-7).join('\n'));
      await page.close();
    }
  } finally {
    await app.close();
    await peers.stop();
  }
  return lines.join('\n');
}
