/**
 * A warm mouse-down on a back cell until its signed POST reaches the
 * exchange peer, in headless Chromium, beside building, signing and posting
 * the same order directly from a page of the account modules in the same run:
 *   cd web && npm run build && npx vitest run --config bench/vitest.entry.config.ts
 */
import { fileURLToPath } from 'node:url';
import { rmSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import {
  knowAccount,
  ladderAccount,
  ladderPair,
  layPair,
  oneLevelBook,
  openLadder,
  startLadderApp,
  until,
  untilLive,
  type App,
} from '../../tests/e2e/harness';
import { buildPage } from '../../tests/e2e/harness/buildPage';

const PAIR = ladderPair('8', 'Bench — Mercado · Sim');
const ACCOUNT = ladderAccount('bench');
const PRICE = 0.4;

const quantile = (xs: number[], q: number) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

const arrivals = (peers: Peers) => peers.find('clob', 'POST', '/order').map((r) => r.at);

/** Sends `n` orders one after another; `start` begins one and returns its page-side start time. */
async function measure(peers: Peers, n: number, start: () => Promise<number>): Promise<number[]> {
  const out: number[] = [];
  for (let i = 0; i < n; i++) {
    const before = arrivals(peers).length;
    const t0 = await start();
    await until(() => arrivals(peers).length > before, 15_000, 5);
    out.push(arrivals(peers)[before] - t0);
    await new Promise((r) => setTimeout(r, 30));
  }
  return out;
}

async function clickStart(page: Page): Promise<number> {
  return page.evaluate((price) => {
    const el = document.querySelector(`.gt-row[data-price="${price}"] [data-col="back"]`)!;
    const t = performance.timeOrigin + performance.now();
    el.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
    return t;
  }, PRICE);
}

async function directStart(page: Page, size: number): Promise<number> {
  return page.evaluate(
    ({ token, price, size }) => {
      const f = (
        window as unknown as { accountFixture: { buyRequest(t: unknown): Promise<unknown>; send(r: unknown): Promise<unknown> } }
      ).accountFixture;
      const t = performance.timeOrigin + performance.now();
      void f.buyRequest({ tokenId: token, price, size, tick: 0.01 }).then((r) => f.send(r));
      return t;
    },
    { token: PAIR.token, price: PRICE, size },
  );
}

export async function runEntryBench({ orders }: { orders: number }): Promise<string> {
  const peers = await startPeers();
  layPair(peers, PAIR, { book: oneLevelBook('1200', '800') });
  knowAccount(peers, ACCOUNT);
  const app: App = await startLadderApp(peers, { account: ACCOUNT, viewport: { width: 320, height: 1400 } });
  const root = await buildPage(fileURLToPath(new URL('../../tests/e2e/fixtures/account', import.meta.url)));
  const direct: App = await startLadderApp(peers, { account: ACCOUNT, root });
  try {
    const page = await openLadder(app, 'bench', PAIR, { layout: { groupTicks: false, valueMode: 'cotas' }, prefsWindow: 'main' });
    await untilLive(page, peers, PAIR, { warmUp: true, centreOn: String(PRICE) });
    await new Promise((r) => setTimeout(r, 1_000));
    // Warm both paths once before measuring.
    await measure(peers, 3, () => clickStart(page));
    const size = Number(peers.state.account.orders.values().next().value!.order.takerAmount) / 1e6;

    const fixturePage = await direct.openWindow('direct', '/');
    await fixturePage.waitForFunction(() => 'accountFixture' in window);
    await fixturePage.evaluate(
      (token) =>
        (window as unknown as { accountFixture: { warmUpSigning(t: string[]): Promise<void> } }).accountFixture.warmUpSigning([
          token,
        ]),
      PAIR.token,
    );
    await measure(peers, 3, () => directStart(fixturePage, size));

    const clicks: number[] = [];
    const plain: number[] = [];
    // Interleaved so both see the same machine load.
    for (let i = 0; i < orders; i++) {
      clicks.push(...(await measure(peers, 1, () => clickStart(page))));
      plain.push(...(await measure(peers, 1, () => directStart(fixturePage, size))));
    }
    const [cm, cp, dm, dp] = [quantile(clicks, 0.5), quantile(clicks, 0.95), quantile(plain, 0.5), quantile(plain, 0.95)];
    return [
      `order entry, ${orders} warm orders each, ${size} shares at ${PRICE}:`,
      `  mouse-down → POST at the peer: median ${cm.toFixed(1)} ms, p95 ${cp.toFixed(1)} ms`,
      `  build, sign and post directly:  median ${dm.toFixed(1)} ms, p95 ${dp.toFixed(1)} ms`,
      `  ratio click / direct: median ${(cm / dm).toFixed(2)}, p95 ${(cp / dp).toFixed(2)}`,
    ].join('\n');
  } finally {
    await app.close();
    await direct.close();
    await peers.stop();
    rmSync(root, { recursive: true, force: true });
  }
}
