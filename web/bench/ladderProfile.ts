/**
 * Where a streaming ladder window's time goes, in headless Chromium against
 * the market peer: the renderer's own counters (script, style, layout, all
 * tasks) and the functions that take the most script time, over a stream of
 * 200 level changes a second on the levels of the book (the stream the
 * program's many-ladders benchmark sends). Each built interface given runs
 * in the same run, one after the other, so two builds compare as a ratio:
 *   cd web && npm run build && npx vitest run --config bench/vitest.profile.config.ts
 *   PROFILE_ROOTS="before=<dist>,after=<dist>" … (default: this build's dist)
 * PROFILE_COUNT=1 also counts, per second, the socket's messages, React's
 * commits and the components whose render ran (a stand-in devtools hook; it
 * costs script time of its own, so leave it off for the timings);
 * PROFILE_DUMP=<folder> writes each root's CPU profile there
 * (`<name>.cpuprofile`, for the browser's performance panel).
 * A root named `reference` is the program benchmark's reference page
 * (bench/reference_ladder.html: the same rows drawn with plain DOM updates).
 */
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { CDPSession, Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import { centreOn, ladderPair, layPair, openLadder, startLadderApp, WEB_DIST, type App } from '../../tests/e2e/harness';

const PAIR = ladderPair('7', 'Profile');
const TOKEN = PAIR.token;
const RATE = 200;

type Metrics = Record<string, number>;

async function metrics(cdp: CDPSession): Promise<Metrics> {
  const { metrics: list } = await cdp.send('Performance.getMetrics');
  return Object.fromEntries(list.map((m) => [m.name, m.value]));
}

interface ProfileNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number; columnNumber: number };
  children?: number[];
}

/** Self time per function (name, file, line), the largest first. */
function selfTimes(profile: { nodes: ProfileNode[]; samples: number[]; timeDeltas: number[] }): [string, number][] {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const ms = new Map<string, number>();
  profile.samples.forEach((id, i) => {
    const f = byId.get(id)!.callFrame;
    const file = f.url.split('/').pop() || '(native)';
    const key = `${f.functionName || '(anonymous)'} ${file}:${f.lineNumber + 1}`;
    ms.set(key, (ms.get(key) ?? 0) + (profile.timeDeltas[i] ?? 0) / 1000);
  });
  return [...ms.entries()].sort((a, b) => b[1] - a[1]);
}

/** The program benchmark's stream: two changes every 10 ms, sizes walking over the book's levels. */
function stream(peers: Peers, seconds: number): Promise<void> {
  const book = peers.state.market.books.get(TOKEN)!;
  const bids = [...book.bids.keys()];
  const asks = [...book.asks.keys()];
  const every = 10;
  const perTick = Math.max(1, Math.round((RATE * every) / 1000));
  let n = 0;
  const end = Date.now() + seconds * 1000;
  return new Promise((done) => {
    const timer = setInterval(() => {
      if (Date.now() >= end) {
        clearInterval(timer);
        done();
        return;
      }
      const changes = Array.from({ length: perTick }, () => {
        n += 1;
        const buy = n % 2 === 0;
        const levels = buy ? bids : asks;
        return {
          price: levels[n % levels.length],
          size: String(100 + (n % 50)),
          side: buy ? ('BUY' as const) : ('SELL' as const),
        };
      });
      peers.state.market.pushPriceChange(TOKEN, changes);
    }, every);
  });
}

async function frameRecorder(page: Page, ms: number): Promise<number[]> {
  return page.evaluate(
    (span) =>
      new Promise<number[]>((done) => {
        const frames: number[] = [];
        let last = 0;
        const end = performance.now() + span;
        const step = (t: number) => {
          if (last) frames.push(t - last);
          last = t;
          if (t < end) requestAnimationFrame(step);
          else done(frames);
        };
        requestAnimationFrame(step);
      }),
    ms,
  );
}

const quantile = (xs: number[], q: number) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN;
};

interface Counts {
  messages: number;
  commits: number;
  renders: Record<string, number>;
}

const COUNTING = process.env.PROFILE_COUNT === '1';
const DUMP = process.env.PROFILE_DUMP;

/**
 * Before any page script: a devtools hook React reports its commits to, and a
 * count of the messages every socket hands the page. A fiber whose render ran
 * in a commit carries React's PerformedWork flag (1).
 */
function installCounters(): void {
  const w = window as unknown as { __counts: Counts };
  const counts: Counts = { messages: 0, commits: 0, renders: {} };
  w.__counts = counts;
  interface Fiber {
    flags: number;
    type: unknown;
    child: Fiber | null;
    sibling: Fiber | null;
  }
  const nameOf = (t: unknown): string | null => {
    if (typeof t === 'function') return (t as { displayName?: string }).displayName || t.name || '(anonymous)';
    if (t && typeof t === 'object' && 'type' in t) return nameOf(t.type);
    if (t && typeof t === 'object' && 'render' in t) return nameOf(t.render);
    return null;
  };
  // A subtree React skipped keeps last commit's fiber objects, flags and all; only a fresh one rendered now.
  let seen = new Set<Fiber>();
  let next = new Set<Fiber>();
  const walk = (f: Fiber | null) => {
    for (; f; f = f.sibling) {
      next.add(f);
      if (f.flags & 1 && !seen.has(f)) {
        const n = nameOf(f.type);
        if (n) counts.renders[n] = (counts.renders[n] ?? 0) + 1;
      }
      walk(f.child);
    }
  };
  (window as unknown as Record<string, unknown>).__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    renderers: new Map(),
    inject: () => 1,
    checkDCE: () => {},
    onScheduleFiberRoot: () => {},
    onCommitFiberUnmount: () => {},
    onPostCommitFiberRoot: () => {},
    onCommitFiberRoot: (_id: number, root: { current: Fiber }) => {
      counts.commits += 1;
      walk(root.current.child);
      [seen, next] = [next, seen];
      next.clear();
    },
  };
  const add = WebSocket.prototype.addEventListener;
  const desc = Object.getOwnPropertyDescriptor(WebSocket.prototype, 'onmessage')!;
  Object.defineProperty(WebSocket.prototype, 'onmessage', {
    ...desc,
    set(this: WebSocket, h: ((e: MessageEvent) => void) | null) {
      desc.set!.call(
        this,
        h &&
          function (this: WebSocket, e: MessageEvent) {
            counts.messages += 1;
            return h.call(this, e);
          },
      );
    },
  });
  WebSocket.prototype.addEventListener = function (this: WebSocket, type: string, ...rest: unknown[]) {
    if (type === 'message') {
      const h = rest[0] as (e: Event) => void;
      rest[0] = (e: Event) => {
        counts.messages += 1;
        return h(e);
      };
    }
    return (add as (...a: unknown[]) => void).call(this, type, ...rest);
  } as typeof add;
}

const readCounts = (page: Page) =>
  page.evaluate(() => JSON.parse(JSON.stringify((window as unknown as { __counts?: Counts }).__counts ?? null)) as Counts | null);

interface Figures {
  /** Per second of stream, with PROFILE_COUNT=1. */
  counts: Counts | null;
  perSecond: { script: number; style: number; layout: number; task: number };
  p95: number;
  top: [string, number][];
  events: [string, number][];
  /** The page's script heap after the stream, MB (collected first). */
  heapMb: number;
}

interface TraceEvent {
  name: string;
  ph: string;
  dur?: number;
  tid: number;
  pid: number;
  args?: { data?: { frame?: string } };
}

/** Total time per trace event name on the page's main thread (nested events counted in each). */
async function traced(cdp: CDPSession, run: () => Promise<void>): Promise<[string, number][]> {
  const events: TraceEvent[] = [];
  cdp.on('Tracing.dataCollected', (e) => {
    events.push(...(e.value as unknown as TraceEvent[]));
  });
  const done = new Promise<void>((r) => cdp.once('Tracing.tracingComplete', () => r()));
  await cdp.send('Tracing.start', {
    categories: 'devtools.timeline,disabled-by-default-devtools.timeline',
    transferMode: 'ReportEvents',
  });
  await run();
  await cdp.send('Tracing.end');
  await done;
  const main = events.find(
    (e) => e.name === 'thread_name' && (e as unknown as { args: { name: string } }).args.name === 'CrRendererMain',
  );
  const ms = new Map<string, number>();
  for (const e of events) {
    if (e.ph !== 'X' || !e.dur || (main && (e.tid !== main.tid || e.pid !== main.pid))) continue;
    ms.set(e.name, (ms.get(e.name) ?? 0) + e.dur / 1000);
  }
  return [...ms.entries()].sort((a, b) => b[1] - a[1]);
}

const REFERENCE_PAGE = join(import.meta.dirname, '../../bench/reference_ladder.html');

/** The reference page in a window: what the program's bench gives it, and its bench handler as a no-op. */
async function openReference(app: App): Promise<Page> {
  const page = await app.context.newPage();
  await page.addInitScript((token) => {
    const w = window as unknown as Record<string, unknown>;
    w.REFERENCE = { socket: 'wss://ws-subscriptions-clob.polymarket.com/ws/market', token };
    w.webkit = { messageHandlers: { velatrixBench: { postMessage() {} } } };
  }, TOKEN);
  page.on('console', (m) => console.log('reference page:', m.text()));
  page.on('pageerror', (e) => console.log('reference page error:', e.message));
  await page.goto(`${app.url}/index.html`);
  await page.waitForFunction(() => [...document.querySelectorAll('.back span')].some((s) => s.textContent));
  return page;
}

/** A ladder window on the streamed token, centred on its book. */
async function openProfiledLadder(app: App): Promise<Page> {
  const page = await openLadder(app, 'profile-ladder', PAIR, { layout: { groupTicks: false }, prefsWindow: 'profile-main' });
  await centreOn(page, '0.4');
  return page;
}

async function profileOne(name: string, root: string, peers: Peers, seconds: number): Promise<Figures> {
  const reference = name === 'reference';
  let dir: string | null = null;
  if (reference) {
    dir = mkdtempSync(join(tmpdir(), 'velatrix-reference-'));
    copyFileSync(REFERENCE_PAGE, join(dir, 'index.html'));
  }
  const app = await startLadderApp(peers, { root: dir ?? root, viewport: { width: 320, height: 700 } });
  if (COUNTING) await app.context.addInitScript(installCounters);
  try {
    const page = reference ? await openReference(app) : await openProfiledLadder(app);
    const cdp = await page.context().newCDPSession(page);
    await page.waitForTimeout(500);
    await cdp.send('Performance.enable');
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    const streaming = stream(peers, seconds + 2);
    await page.waitForTimeout(1000);
    const before = await metrics(cdp);
    const countsBefore = COUNTING ? await readCounts(page) : null;
    await cdp.send('Profiler.start');
    const frames = await frameRecorder(page, seconds * 1000);
    const { profile } = (await cdp.send('Profiler.stop')) as { profile: Parameters<typeof selfTimes>[0] };
    const after = await metrics(cdp);
    const countsAfter = COUNTING ? await readCounts(page) : null;
    if (DUMP) {
      mkdirSync(DUMP, { recursive: true });
      writeFileSync(join(DUMP, `${name}.cpuprofile`), JSON.stringify(profile));
    }
    await streaming;
    // A second stream under the tracer: where the rest (paint, compositing) goes.
    const tracedStream = stream(peers, seconds + 2);
    await page.waitForTimeout(1000);
    const events = await traced(cdp, () => page.waitForTimeout(seconds * 1000));
    await tracedStream;
    await cdp.send('HeapProfiler.enable');
    await cdp.send('HeapProfiler.collectGarbage');
    const heap = await cdp.send('Runtime.getHeapUsage');
    const d = (k: string) => ((after[k] ?? 0) - (before[k] ?? 0)) / seconds;
    const counts =
      countsBefore && countsAfter
        ? {
            messages: (countsAfter.messages - countsBefore.messages) / seconds,
            commits: (countsAfter.commits - countsBefore.commits) / seconds,
            renders: Object.fromEntries(
              Object.entries(countsAfter.renders)
                .map(([k, v]) => [k, (v - (countsBefore.renders[k] ?? 0)) / seconds] as const)
                .filter(([, v]) => v > 0)
                .sort((a, b) => b[1] - a[1]),
            ),
          }
        : null;
    return {
      counts,
      perSecond: {
        script: d('ScriptDuration'),
        style: d('RecalcStyleDuration'),
        layout: d('LayoutDuration'),
        task: d('TaskDuration'),
      },
      p95: quantile(frames, 0.95),
      top: selfTimes(profile).slice(0, 15),
      events: events.slice(0, 14).map(([k, v]) => [k, v / seconds]),
      heapMb: heap.usedSize / 2 ** 20,
    };
  } finally {
    await app.close();
    if (dir) rmSync(dir, { recursive: true, force: true });
  }
}

export async function runLadderProfile(seconds = 5): Promise<string> {
  const roots = (process.env.PROFILE_ROOTS ?? `this=${WEB_DIST}`).split(',').map((r) => r.split('=') as [string, string]);
  const peers = await startPeers();
  const lines: string[] = [];
  const all: [string, Figures][] = [];
  try {
    layPair(peers, PAIR, {
      market: { fd: null },
      book: {
        bids: Array.from({ length: 10 }, (_, k) => ({ price: `0.${40 - k}`, size: String(100 + 10 * k) })),
        asks: Array.from({ length: 10 }, (_, k) => ({ price: `0.${45 + k}`, size: String(100 + 10 * k) })),
        tick_size: '0.01',
        last_trade_price: '0.42',
      },
    });
    for (const [name, root] of roots) {
      const f = await profileOne(name, root, peers, seconds);
      all.push([name, f]);
      const ms = (x: number) => `${(x * 1000).toFixed(0)} ms/s`;
      const s = f.perSecond;
      lines.push(
        `${name}: script heap ${f.heapMb.toFixed(1)} MB; p95 frame interval ${f.p95.toFixed(1)} ms; per second of stream: script ${ms(s.script)}, style ${ms(s.style)}, layout ${ms(s.layout)}, ` +
          `other (paint, compositing, idle tasks) ${ms(s.task - s.script - s.style - s.layout)}, all tasks ${ms(s.task)}`,
        '  most script self time:',
        ...f.top.map(([k, v]) => `    ${(v / seconds).toFixed(1).padStart(7)} ms/s  ${k}`),
        '  main thread trace events (nested ones in each):',
        ...f.events.map(([k, v]) => `    ${v.toFixed(1).padStart(7)} ms/s  ${k}`),
      );
      if (f.counts) {
        const c = f.counts;
        lines.push(
          `  per second: ${c.messages.toFixed(0)} socket messages, ${c.commits.toFixed(0)} React commits; renders per second:`,
          ...Object.entries(c.renders).map(([k, v]) => `    ${v.toFixed(0).padStart(7)}  ${k}`),
        );
      }
    }
    if (all.length > 1) {
      const [a, b] = [all[0], all[all.length - 1]];
      const r = (x: number, y: number) => (y > 0 ? (x / y).toFixed(2) : '—');
      lines.push(
        `${b[0]} ÷ ${a[0]}: all tasks ${r(b[1].perSecond.task, a[1].perSecond.task)}, script ${r(b[1].perSecond.script, a[1].perSecond.script)}, ` +
          `style ${r(b[1].perSecond.style, a[1].perSecond.style)}, layout ${r(b[1].perSecond.layout, a[1].perSecond.layout)}`,
      );
    }
  } finally {
    await peers.stop();
  }
  return lines.join('\n');
}
