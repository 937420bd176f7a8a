import { mkdirSync, rmSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { privateKeyToAccount } from '@account/testing/evm';
import { funderCandidates } from '@account/funders';
import { startApp, type App } from './harness';
import { buildPage } from './harness/buildPage';
import { startPeers, type Peers } from '@peers/peers';

// The settings page in Chromium: the whole interface with the shell double's
// in-memory vault, against the loopback exchange and vendor server.
const SHOTS = fileURLToPath(new URL('./.artifacts/', import.meta.url));
const KEY = '0x8b3a350cf5c34c9194ca85829a2df0ec3153be0318b5e2d3348e872092edffba';
// A key that is easy to look for wherever it must never be.
const MARKER = `0x${'5ec7e7'.repeat(10)}5ec7`;
const TERMS = JSON.stringify({ version: '2026-07-29', acceptedAt: 1_700_000_000_000 });

let peers: Peers;
let app: App;
let root: string;
let clockPaused = false;

beforeAll(async () => {
  peers = await startPeers();
  root = await buildPage(fileURLToPath(new URL('./fixtures/settings', import.meta.url)));
  app = await startApp({ root, args: peers.chromiumArgs(), viewport: { width: 560, height: 1000 } });
  mkdirSync(SHOTS, { recursive: true });
}, 120_000);
afterAll(async () => {
  await app?.close();
  await peers?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});
beforeEach(async () => {
  peers.reset();
  peers.state.account.profiles.clear();
  peers.state.central.nicknames.clear();
  const s = app.shell;
  Object.assign(s.vault, { signing_key: null, l2_creds: null, persisted: false });
  s.credentialStore.clear();
  s.storeFailure = null;
  s.openedUrls.length = 0;
  for (const p of app.context.pages()) await p.close();
  // The page clock belongs to the whole context: one a test left paused would
  // hold every later page's timers, lazily loaded pages included.
  if (clockPaused) await app.context.clock.resume();
  clockPaused = false;
});

/** Installs the page clock paused a second from now: only runFor moves timers on. */
async function pauseClock(p: Page) {
  await p.clock.install();
  clockPaused = true;
  await p.clock.pauseAt((await p.evaluate(() => Date.now())) + 1_000);
}

const signerOf = (key: string) => privateKeyToAccount(key as `0x${string}`).address;
const proxyOf = (key: string) => funderCandidates(signerOf(key))[1].address;
const short = (a: string) => `${a.slice(0, 6)}…${a.slice(-4)}`;

/** A window on "/settings" with the given terms record (none when absent). */
async function openSettings(terms?: string, label = 'main'): Promise<Page> {
  const page = await app.openWindow(label, '/markets');
  await page.evaluate((t) => {
    localStorage.clear();
    if (t) localStorage.setItem('velatrix_terms', t);
  }, terms ?? null);
  await page.goto(new URL('/settings', app.url).href);
  return page;
}

/** Key, credentials and account armed in the vault, as a finished connect leaves them. */
function armReady(key = KEY) {
  const funder = proxyOf(key);
  app.shell.vault.signing_key = key;
  app.shell.vault.l2_creds = JSON.stringify({
    key: 'abcdef1234567890',
    secret: 'c2VjcmV0',
    passphrase: 'pass',
    funder,
    signatureType: 1,
  });
  return funder;
}

const keyField = (p: Page) => p.getByLabel('Chave privada (magic key)');
const connectButton = (p: Page) => p.getByRole('button', { name: 'Conectar', exact: true });
const row = (p: Page, step: string) => p.locator(`[data-step="${step}"]`);

async function typeKeyAndConnect(p: Page, key: string) {
  await keyField(p).fill(key);
  await connectButton(p).click();
}

async function expectToast(p: Page, text: string | RegExp) {
  await expect.poll(() => p.evaluate(() => document.body.innerText)).toMatch(text);
}

describe('the connect flow', () => {
  it('terms not accepted and a key typed: the blocked line, Connect disabled; accepting enables it', async () => {
    const p = await openSettings();
    await keyField(p).fill(KEY);
    await p.getByText('Aceite os termos para continuar.').waitFor();
    expect(await connectButton(p).isDisabled()).toBe(true);
    await p.getByRole('checkbox', { name: 'Li e aceito os' }).check();
    expect(await connectButton(p).isDisabled()).toBe(false);
    expect(await p.getByText('Aceite os termos para continuar.').count()).toBe(0);
    await p.screenshot({ path: `${SHOTS}settings-login-email.png`, fullPage: true });
    await p.getByRole('button', { name: 'MetaMask / carteira' }).click();
    await p.screenshot({ path: `${SHOTS}settings-login-metamask.png`, fullPage: true });
  });

  it.each([
    ['a malformed key', '0x1234', 'Private key inválida'],
    ['a key of blanks', '   ', 'Chave vazia'],
  ])('%s: chave erro, nothing armed, the text kept', async (_case, typed, told) => {
    const p = await openSettings(TERMS);
    await keyField(p).fill(typed);
    expect(await connectButton(p).isDisabled()).toBe(false);
    await connectButton(p).click();
    await expect.poll(() => row(p, 'chave').getAttribute('data-state')).toBe('erro');
    await expectToast(p, told);
    expect(app.shell.vault.signing_key).toBeNull();
    expect(await keyField(p).inputValue()).toBe(typed);
    if (typed === '0x1234') await p.screenshot({ path: `${SHOTS}settings-progress-erro.png`, fullPage: true });
  });

  it('a store refusal is told with its text and the flow goes on; a later failure leaves the session key line', async () => {
    app.shell.storeFailure = 'Platform secure storage failure: denied';
    peers.override('clob', 'POST', '/auth/api-key', () => ({ status: 500, body: { error: 'down' } }));
    peers.override('clob', 'GET', '/auth/derive-api-key', () => ({ status: 500, body: { error: 'down' } }));
    const p = await openSettings(TERMS);
    await p.getByLabel('Lembrar a chave neste PC').check();
    await typeKeyAndConnect(p, KEY);
    await expectToast(p, /\(Platform secure storage failure: denied\)/);
    await expect.poll(() => row(p, 'acesso').getAttribute('data-state')).toBe('erro');
    await expectToast(p, 'Falha ao configurar a carteira');
    await p.getByText('Magic key armada nesta sessão.').waitFor();
    expect(app.shell.vault.signing_key).toBe(KEY);
    // The credentials were asked to be remembered as the box said.
    expect(app.shell.calls.find((c) => c.name === 'arm_signing_key')?.args.remember).toBe(true);
    await p.screenshot({ path: `${SHOTS}settings-activation-session.png`, fullPage: true });
  });

  it('no account found: the address field and its row; the profile address and Ativar complete the wallet', async () => {
    const p = await openSettings(TERMS);
    await typeKeyAndConnect(p, KEY);
    await expect.poll(() => row(p, 'carteira').getAttribute('data-state')).toBe('erro');
    await p.getByText('Carteira não encontrada — informe o endereço abaixo').waitFor();
    await expectToast(p, 'Não consegui identificar a carteira');
    await p.screenshot({ path: `${SHOTS}settings-activation-address.png`, fullPage: true });
    const wallet = proxyOf(KEY);
    await p.getByLabel('Endereço público da carteira').fill(wallet);
    await p.getByRole('button', { name: 'Ativar' }).click();
    await expectToast(p, `${short(wallet)} pronta para operar.`);
    await expectToast(p, 'Carteira configurada');
    await p.getByRole('tab', { name: 'Carteira' }).click();
    await p.getByText('Carteira pronta.').waitFor();
    expect(await p.getByTestId('funder').textContent()).toBe(wallet);
    expect(JSON.parse(app.shell.vault.l2_creds!)).toMatchObject({ funder: wallet, signatureType: 1 });
  });

  it('an account found by discovery: all rows ok with the short address, then the ready view', async () => {
    const wallet = proxyOf(KEY);
    peers.state.account.profiles.set(signerOf(KEY), wallet);
    peers.queue('gamma', 'GET', '/public-profile', { delayMs: 2_000, body: { proxyWallet: wallet } });
    const p = await openSettings(TERMS);
    await typeKeyAndConnect(p, KEY);
    await expect.poll(() => row(p, 'carteira').getAttribute('data-state')).toBe('andando');
    await p.screenshot({ path: `${SHOTS}settings-progress-andando.png`, fullPage: true });
    // Terms accepted before the page opened: the tabbed page comes up on its first tab.
    await p.getByRole('tab', { name: 'Aparência', selected: true }).waitFor();
    await p.getByRole('tab', { name: 'Carteira' }).click();
    expect(await row(p, 'carteira').textContent()).toBe(`Carteira encontrada:${short(wallet)}`);
    expect(await row(p, 'chave').getAttribute('data-state')).toBe('ok');
    expect(await row(p, 'acesso').getAttribute('data-state')).toBe('ok');
    await p.screenshot({ path: `${SHOTS}settings-ready.png`, fullPage: true });
  });
});

describe('a silent exchange', () => {
  const seen = (service: Parameters<Peers['find']>[0], method: string, path: string) => () =>
    peers.find(service, method, path).length;

  it('a derivation that gets no answer ends after its bounds with the failure text, not busy', async () => {
    peers.override('clob', 'POST', '/auth/api-key', () => ({ hang: true }));
    peers.override('clob', 'GET', '/auth/derive-api-key', () => ({ hang: true }));
    const p = await openSettings(TERMS);
    await p.clock.install();
    await typeKeyAndConnect(p, KEY);
    await expect.poll(seen('clob', 'POST', '/auth/api-key')).toBe(1);
    expect(await row(p, 'acesso').getAttribute('data-state')).toBe('andando');
    await p.clock.runFor(10_000);
    await expect.poll(seen('clob', 'GET', '/auth/derive-api-key')).toBe(1);
    await p.clock.runFor(10_000);
    await expect.poll(() => row(p, 'acesso').getAttribute('data-state')).toBe('erro');
    await expectToast(p, /Falha ao configurar a carteira[\s\S]*Derivação da L2 não retornou credenciais/);
    // No longer busy: the activation view, whose button tries again.
    await p.getByRole('button', { name: 'Ativar' }).waitFor();
    expect(app.shell.vault.l2_creds).toBeNull();
    await p.screenshot({ path: `${SHOTS}settings-silent-derivation.png`, fullPage: true });
  });

  it('a discovery that gets no answer ends in the address field, not busy', async () => {
    peers.override('gamma', 'GET', '/public-profile', () => ({ hang: true }));
    peers.override('data', 'GET', '/v2/activity', () => ({ hang: true }));
    const p = await openSettings(TERMS);
    await p.clock.install();
    await typeKeyAndConnect(p, KEY);
    await expect.poll(seen('gamma', 'GET', '/public-profile')).toBe(1);
    expect(await row(p, 'carteira').getAttribute('data-state')).toBe('andando');
    await p.clock.runFor(10_000);
    await expect.poll(seen('data', 'GET', '/v2/activity')).toBe(5);
    await p.clock.runFor(10_000);
    await expect.poll(() => row(p, 'carteira').getAttribute('data-state')).toBe('erro');
    await p.getByText('Carteira não encontrada — informe o endereço abaixo').waitFor();
    await expectToast(p, 'Não consegui identificar a carteira');
    await p.getByRole('button', { name: 'Ativar' }).waitFor();
    await p.screenshot({ path: `${SHOTS}settings-silent-discovery.png`, fullPage: true });
  });
});

describe('the ready wallet', () => {
  it('Enter with a hanging nickname moves to /markets after 3 s; a later failure is still told', async () => {
    armReady();
    let answer!: () => void;
    const released = new Promise<void>((r) => (answer = r));
    peers.override('central', 'POST', '/nickname', async () => {
      await released;
      return { status: 400, body: { detail: 'apelido recusado' } };
    });
    const p = await openSettings(TERMS);
    await p.getByRole('tab', { name: 'Carteira' }).click();
    await p.getByTestId('ready-view').waitFor();
    // Only runFor moves the 3 s wait on.
    await pauseClock(p);
    await p.getByLabel(/Nickname/).fill('trader');
    await p.getByRole('button', { name: 'Entrar no Velatrix' }).click();
    await p.getByRole('button', { name: 'Entrando…' }).waitFor();
    await expect.poll(() => peers.find('central', 'POST', '/nickname').length).toBe(1);
    await p.clock.runFor(2_900);
    expect(new URL(p.url()).pathname).toBe('/settings');
    await p.clock.runFor(200);
    await expect.poll(() => new URL(p.url()).pathname).toBe('/markets');
    answer();
    await expectToast(p, /Não deu pra salvar o nickname[\s\S]*apelido recusado/);
  });

  // While the markets page still loads, the settings page stays mounted: coming back before it has
  // loaded finds the same page, whose wait must have ended all the same.
  it.each([
    ['the markets page loaded at once', false],
    ['the markets page still loading', true],
  ])('Enter, then leaving the page (%s): its 3 s wait no longer moves the trader, back on the page or not', async (_, hold) => {
    armReady();
    peers.override('central', 'POST', '/nickname', () => ({ hang: true }));
    const p = await openSettings(TERMS);
    let release = () => {};
    if (hold) {
      const released = new Promise<void>((r) => (release = r));
      await p.route(/\/assets\/MarketsPage-[^/]*\.js$/, async (route) => {
        await released;
        await route.continue();
      });
    }
    await p.getByRole('tab', { name: 'Carteira' }).click();
    await p.getByTestId('ready-view').waitFor();
    await pauseClock(p);
    await p.getByRole('button', { name: 'Entrar no Velatrix' }).click();
    await p.getByRole('button', { name: 'Entrando…' }).waitFor();
    await p.getByRole('button', { name: 'Voltar aos mercados' }).click();
    await expect.poll(() => new URL(p.url()).pathname).toBe('/markets');
    await p.evaluate(() => history.back());
    await expect.poll(() => new URL(p.url()).pathname).toBe('/settings');
    await p.clock.runFor(3_100);
    await p.waitForTimeout(300);
    expect(new URL(p.url()).pathname).toBe('/settings');
    release();
    await p.clock.runFor(100);
    await p.waitForTimeout(300);
    expect(new URL(p.url()).pathname).toBe('/settings');
  });

  it('Forget returns to the login form and clears the terms; a failing forget tells nothing', async () => {
    armReady();
    app.shell.credentialStore.set('signing-key', KEY);
    app.shell.vault.persisted = true;
    app.shell.storeFailure = 'Platform secure storage failure: locked';
    const p = await openSettings(TERMS);
    await p.getByRole('tab', { name: 'Carteira' }).click();
    await p.getByRole('button', { name: 'Esquecer' }).click();
    await p.waitForTimeout(300);
    expect(await p.getByTestId('ready-view').count()).toBe(1);
    expect(await p.evaluate(() => document.body.innerText)).not.toMatch(/Carteira esquecida/);
    expect(await p.evaluate(() => localStorage.getItem('velatrix_terms'))).toBe(TERMS);

    app.shell.storeFailure = null;
    await p.getByRole('button', { name: 'Esquecer' }).click();
    await p.getByTestId('login-form').waitFor();
    await expectToast(p, 'Carteira esquecida');
    expect(await p.getByRole('checkbox', { name: 'Li e aceito os' }).isChecked()).toBe(false);
    expect(JSON.parse((await p.evaluate(() => localStorage.getItem('velatrix_terms')))!)).toEqual({ version: '', acceptedAt: 0 });
  });

  it('Edit turns back to the activation view holding the address', async () => {
    const funder = armReady();
    const p = await openSettings(TERMS);
    await p.getByRole('tab', { name: 'Carteira' }).click();
    await p.getByRole('button', { name: 'Editar' }).click();
    await p.getByTestId('activation-view').waitFor();
    expect(await p.getByLabel('Endereço público da carteira').inputValue()).toBe(funder);
    await p.screenshot({ path: `${SHOTS}settings-activation-edit.png`, fullPage: true });
  });

  it.each([
    ['accepted', TERMS, 'Aparência'],
    ['not accepted', undefined, 'Carteira'],
  ])('terms %s: the page opens on its tab', async (_case, terms, tab) => {
    armReady();
    const p = await openSettings(terms);
    await expect.poll(() => p.getByRole('tab', { selected: true }).textContent()).toBe(tab);
    if (!terms) expect(await p.getByRole('button', { name: 'Entrar no Velatrix' }).isDisabled()).toBe(true);
  });

  it('each tab, and the version footer', async () => {
    armReady();
    const p = await openSettings(TERMS);
    await p.getByText('Velatrix v0.1.26').waitFor();
    for (const [tab, name] of [
      ['Aparência', 'appearance'],
      ['Ladder', 'ladder'],
      ['Conexão', 'connection'],
      ['Carteira', 'wallet'],
    ]) {
      await p.getByRole('tab', { name: tab, exact: true }).click();
      await p.locator(`[role="tabpanel"][data-tab="${name}"]`).waitFor();
      await p.screenshot({ path: `${SHOTS}settings-tab-${name}.png`, fullPage: true });
    }
  });

  it('a slow nickname: the page draws at once and fills the field when it answers; an answer after leaving does nothing', async () => {
    const funder = armReady();
    // The nickname read answers only when the test says so.
    let release = () => {};
    const answerWith = (nickname: string) => {
      const gate = new Promise<void>((r) => (release = r));
      peers.override('central', 'GET', '/nickname/:address', async () => {
        await gate;
        return { body: { nickname } };
      });
    };
    answerWith('lento');
    const p = await openSettings(TERMS);
    await p.getByRole('tab', { name: 'Carteira' }).click();
    await expect.poll(() => peers.find('central', 'GET', `/nickname/${funder}`).length).toBe(1);
    expect(await p.getByLabel(/Nickname/).inputValue()).toBe('');
    release();
    await expect.poll(() => p.getByLabel(/Nickname/).inputValue()).toBe('lento');

    const errors: string[] = [];
    p.on('pageerror', (e) => errors.push(e.message));
    // The markets page this flow lands on asks the peers for what no test here scripts; its failed loads are not the page's errors.
    p.on(
      'console',
      (m) => void (m.type() === 'error' && !m.text().startsWith('Failed to load resource') && errors.push(m.text())),
    );
    answerWith('tarde');
    await p.goto(new URL('/settings', app.url).href);
    await expect.poll(() => peers.find('central', 'GET', `/nickname/${funder}`).length).toBe(2);
    await p.getByRole('button', { name: 'Voltar aos mercados' }).click();
    await expect.poll(() => new URL(p.url()).pathname).toBe('/markets');
    release();
    await p.waitForTimeout(500);
    expect(errors).toEqual([]);
    expect(new URL(p.url()).pathname).toBe('/markets');
  });
});

describe('terms and links', () => {
  it('an acceptance in one window ticks the box in another', async () => {
    const a = await openSettings();
    const b = await app.openWindow('ladder-x', '/settings');
    await a.getByRole('checkbox', { name: 'Li e aceito os' }).check();
    await expect.poll(() => b.getByRole('checkbox', { name: 'Li e aceito os' }).isChecked()).toBe(true);
  });

  it("the dialog's links reach the system browser as the configured addresses; the dialog in three languages", async () => {
    const p = await openSettings();
    await p.getByRole('button', { name: 'termos de uso' }).click();
    const dialog = p.getByRole('dialog');
    for (const name of [/^Termos de uso da Polymarket/, /^Política de privacidade/, /^Restrições geográficas/]) {
      await dialog.getByRole('link', { name }).click();
    }
    expect(new URL(p.url()).pathname).toBe('/settings');
    await expect
      .poll(() => app.shell.openedUrls)
      .toEqual([
        'https://polymarket.com/tos',
        'https://polymarket.com/privacy-policy',
        'https://help.polymarket.com/en/articles/13364163-geographic-restrictions',
      ]);
    for (const lang of ['PT', 'EN', 'ES']) {
      await dialog.getByRole('button', { name: lang, exact: true }).click();
      await p.screenshot({ path: `${SHOTS}terms-dialog-${lang.toLowerCase()}.png` });
    }
    await dialog.getByRole('button', { name: 'He leído y acepto' }).click();
    expect(await p.getByRole('checkbox', { name: 'He leído y acepto los' }).isChecked()).toBe(true);
  });

  it('a failed reveal lists the address as selectable text', async () => {
    app.shell.handle('shell:opener.open_url', () => {
      throw new Error('not allowed');
    });
    try {
      const p = await openSettings();
      await p.getByRole('button', { name: 'Abrir' }).click();
      expect(await p.getByTestId('reveal-url').textContent()).toBe('https://reveal.magic.link/polymarket');
    } finally {
      app.shell.handle('shell:opener.open_url', (c) => {
        app.shell.openedUrls.push(String(c.args.url ?? ''));
        return null;
      });
    }
  });
});

describe('key secrecy', () => {
  it('a key connected through the page shows up nowhere but the vault; the field is emptied', async () => {
    const wallet = proxyOf(MARKER);
    peers.state.account.profiles.set(signerOf(MARKER), wallet);
    const logged: string[] = [];
    const p = await openSettings(TERMS);
    p.on('console', (m) => logged.push(m.text()));
    await typeKeyAndConnect(p, MARKER);
    await p.getByRole('tab', { name: 'Carteira' }).click();
    await p.getByTestId('ready-view').waitFor();
    expect(app.shell.vault.signing_key).toBe(MARKER);

    const needle = MARKER.slice(2).toLowerCase();
    const places = {
      storage: await p.evaluate(() => JSON.stringify({ ...localStorage })),
      dump: await p.evaluate(() => window.settingsFixture.dump()),
      shown: (await p.evaluate(() => window.settingsFixture.shown())).join('\n'),
      document: await p.evaluate(() => document.documentElement.outerHTML),
      url: p.url(),
      console: logged.join('\n'),
      peers: JSON.stringify(peers.requests.map((r) => [r.url, r.headers, r.body])),
    };
    for (const [place, text] of Object.entries(places))
      expect({ place, leaked: text.toLowerCase().includes(needle) }).toEqual({ place, leaked: false });
  });
});
