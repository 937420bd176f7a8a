import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startApp, type App } from './harness';
import { buildPage } from './harness/buildPage';

// Screenshots for a person to look at; not compared by the tests.
const SHOTS = fileURLToPath(new URL('./.artifacts/', import.meta.url));

let root: string;
beforeAll(async () => {
  root = await buildPage(fileURLToPath(new URL('./fixtures/windows', import.meta.url)));
  mkdirSync(SHOTS, { recursive: true });
}, 120_000);

const TARGET = { tokenId: '7001', title: 'Flamengo — Vitória · Sim', oppTokenId: '7002', oppLabel: 'Não' };
const LADDER_URL = '/ladder?token=7001&popup=true&title=Flamengo+%E2%80%94+Vit%C3%B3ria+%C2%B7+Sim&opp=7002&oppLabel=N%C3%A3o';

const rootProperty = (page: Page, name: string) => page.evaluate((n) => document.documentElement.style.getPropertyValue(n), name);
const stored = (page: Page, key: string) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? 'null') as unknown, key);

describe('ladder windows in the shell', () => {
  let app: App;
  let main: Page;
  beforeEach(async () => {
    app = await startApp({ root, viewport: { width: 700, height: 500 } });
    main = await app.openWindow('main', '/');
    await main.evaluate(() => localStorage.setItem('velatrix_ladder_session', JSON.stringify({ width: 300, height: 640 })));
  });
  afterEach(() => app?.close());

  it('creates a frameless window of the session size, then only focuses it', async () => {
    await main.evaluate((t) => window.windowsFixture.open(t, { x: 100.4, y: 60.6 }), TARGET);
    const [options] = app.shell.createdWindows();
    expect(options).toEqual({
      label: expect.stringMatching(/^ladder-[0-9a-z]+-0[0-9a-z]{0,3}$/),
      url: LADDER_URL,
      title: TARGET.title,
      width: 300,
      height: 640,
      minWidth: 150,
      minHeight: 40,
      resizable: true,
      decorations: false,
      x: 100,
      y: 61,
    });
    const label = options.label as string;
    const ladder = app.shell.pageOf(label)!;
    await ladder.locator('.gt-titlebar').waitFor();
    expect(ladder.viewportSize()).toEqual({ width: 300, height: 640 });

    await main.evaluate((t) => window.windowsFixture.open(t), TARGET);
    await main.evaluate(() => window.windowsFixture.open({ tokenId: '8001', title: 'Outro' }));
    const created = app.shell.createdWindows();
    expect(created).toHaveLength(2);
    expect(created[1]).not.toHaveProperty('x');
    expect(created[1]).not.toHaveProperty('y');
    expect(app.shell.calls.filter((c) => c.name === 'shell:window.set_focus').map((c) => c.args)).toEqual([{ label }]);
  });

  it('writes a refused creation to the console once and keeps its registry entry', async () => {
    app.shell.createFailure = 'WebKit could not make the view';
    const errors: string[] = [];
    main.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
    });
    await main.evaluate((t) => window.windowsFixture.open(t), TARGET);
    await main.waitForTimeout(200);
    expect(errors.filter((e) => e.startsWith('Falha ao abrir janela da ladder'))).toHaveLength(1);
    const label = app.shell.createdWindows()[0].label as string;
    expect(await stored(main, 'velatrix_ladder_windows')).toEqual({ [label]: { token: '7001', at: expect.any(Number) } });
    expect(app.shell.pageOf(label)).toBeUndefined();
  });

  it('frames a ladder window with its own buttons, saves its resizes and closes from the frame', async () => {
    app.shell.scaleFactor = 2;
    const ladder = await app.openWindow('ladder-x', LADDER_URL);
    await ladder.getByRole('button', { name: 'Minimizar' }).click();
    // The command goes through the page's bridge, which may still be loading: it lands a moment after the click.
    await expect.poll(() => app.shell.windowOf('ladder-x').minimized).toBe(true);
    await ladder.getByRole('button', { name: 'pin' }).click();
    await expect.poll(() => app.shell.windowOf('ladder-x').alwaysOnTop).toBe(true);

    const bar = (await ladder.locator('.gt-titlebar span.truncate').boundingBox())!;
    await ladder.mouse.move(bar.x + 10, bar.y + bar.height / 2);
    await ladder.mouse.down();
    await ladder.mouse.up();
    await expect.poll(() => app.shell.windowOf('ladder-x').drags).toBe(1);

    await app.shell.resizeWindow('ladder-x', 320, 700);
    await expect
      .poll(() => stored(ladder, 'velatrix_ladder_session'), { timeout: 3_000 })
      .toMatchObject({ width: 320, height: 700 });
    await app.shell.resizeWindow('ladder-x', 340, 42);
    await ladder.waitForTimeout(800);
    expect(await stored(ladder, 'velatrix_ladder_session')).toMatchObject({ width: 320, height: 700 });

    const closed = ladder.waitForEvent('close');
    await ladder.getByRole('button', { name: 'Fechar' }).click();
    await closed;
    expect(app.shell.pageOf('ladder-x')).toBeUndefined();
  });

  it('carries a skin saved in one window to the other, and a reset takes it off', async () => {
    const other = await app.openWindow('ladder-y', LADDER_URL);
    await other.locator('.gt-titlebar').waitFor();
    await main.evaluate(() =>
      window.windowsFixture.saveSkin({ fontFamily: 'mono', colors: { title: '#AA2200', ltp: '#00ff00' } }),
    );
    await expect.poll(() => rootProperty(other, '--gt-title-b')).toBe('#aa2200');
    expect(await rootProperty(other, '--gt-border')).toBe('color-mix(in srgb, #aa2200 74%, black)');
    expect(await rootProperty(other, '--gt-font')).toContain('ui-monospace');
    // The mix is the browser's to draw; it must come out as a colour, not as nothing.
    const border = await other.locator('.gt-window').evaluate((el) => getComputedStyle(el).borderTopColor);
    expect(border).not.toBe('rgba(0, 0, 0, 0)');
    await main.evaluate(() => window.windowsFixture.resetSkin());
    await expect.poll(() => rootProperty(other, '--gt-title-b')).toBe('');
    for (const name of ['--gt-border', '--gt-font', '--gt-ltp', '--gt-ltp-edge', '--gt-title-a'])
      expect(await rootProperty(other, name)).toBe('');
  });

  it.each(['classica', 'escuro'] as const)('draws the ladder frame in the %s palette', async (palette) => {
    const ladder = await app.openWindow('ladder-shot', LADDER_URL);
    await ladder.setViewportSize({ width: 300, height: 460 });
    await ladder.evaluate((p) => window.windowsFixture.palette(p), palette);
    await ladder.evaluate(() => window.windowsFixture.toast({ title: 'Ordem enviada', description: 'Compra de 50 a 0,58' }));
    await ladder.locator('[role=status]').waitFor();
    const paper = await ladder.locator('.gt-panel-body').evaluate((el) => getComputedStyle(el).backgroundColor);
    expect(paper).toBe(palette === 'escuro' ? 'rgb(22, 23, 25)' : 'rgb(255, 255, 255)');
    await ladder.screenshot({ path: `${SHOTS}ladder-frame-${palette}.png` });
  });

  it('draws the resting-order alert, and holds it still when motion is reduced', async () => {
    const ladder = await app.openWindow('ladder-alert', `${LADDER_URL}&alert=1`);
    await ladder.setViewportSize({ width: 300, height: 300 });
    await ladder.locator('.gt-titlebar').waitFor();
    const frame = () => ladder.locator('.gt-alerta-plantada').evaluate((el) => getComputedStyle(el, '::after').animationName);
    expect(await frame()).toBe('gt-alerta-frame');
    await ladder.waitForTimeout(450);
    await ladder.screenshot({ path: `${SHOTS}ladder-alert.png` });
    await ladder.emulateMedia({ reducedMotion: 'reduce' });
    expect(await frame()).toBe('none');
  });
});

describe('ladder windows in a plain browser', () => {
  let app: App;
  beforeAll(async () => {
    app = await startApp({ root, withoutShell: true });
  });
  afterAll(() => app?.close());

  it('opens one named window for two opens of one token', async () => {
    const main = await app.openWindow('main', '/');
    const popup = main.context().waitForEvent('page');
    await main.evaluate((t) => window.windowsFixture.open(t), TARGET);
    const ladder = await popup;
    await ladder.waitForLoadState();
    await main.evaluate((t) => window.windowsFixture.open(t), TARGET);
    await main.waitForTimeout(500);
    expect(
      main
        .context()
        .pages()
        .filter((p) => p.url().includes('/ladder')),
    ).toHaveLength(1);
    const name = await ladder.evaluate(() => window.name);
    expect(name).toMatch(/^ladder-/);
    expect(await stored(main, 'velatrix_ladder_windows')).toEqual({ [name]: { token: '7001', at: expect.any(Number) } });
    // Without the shell, the frame draws no window buttons.
    expect(await ladder.getByRole('button', { name: 'Fechar' }).count()).toBe(0);
  });
});
