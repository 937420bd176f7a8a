import { rmSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { buildPage } from './harness/buildPage';
import { startApp, type App } from './harness';

let outDir: string;
let app: App;

beforeAll(async () => {
  outDir = await buildPage(fileURLToPath(new URL('./fixtures/ladderLayout', import.meta.url)));
  app = await startApp({ root: outDir });
}, 120_000);

afterAll(async () => {
  await app?.close();
  if (outDir) rmSync(outDir, { recursive: true, force: true });
});

it('a stake list changed in one ladder window is what the other shows', async () => {
  const first = await app.openWindow('ladder-a', '/');
  const second = await app.openWindow('ladder-b', '/');
  const stakes = (page: typeof first) => page.locator('#stakes');
  await expect.poll(() => stakes(second).textContent()).toBe('10,50,100,200,500,1000');

  await first.waitForFunction(() => typeof window.setStakes === 'function');
  await first.evaluate(() => window.setStakes!([25.9, '50', 0, 7, 7]));

  await expect.poll(() => stakes(first).textContent()).toBe('25,50,7');
  await expect.poll(() => stakes(second).textContent()).toBe('25,50,7');
  expect(JSON.parse((await second.evaluate(() => localStorage.getItem('velatrix_ladder_layout')))!).stakes).toEqual([25, 50, 7]);
});
