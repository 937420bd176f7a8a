// The update button in the markets header of the built interface, against the
// shell double's updater: the dialog opens by itself, a download shows its
// progress and cannot be dismissed, the warning before a restart, a refused
// signature, and the restart.
import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { startPeers, type Peers } from '@peers/peers';
import { startApp, type App } from './harness';

// Screenshots for a person to look at; not compared by the tests.
const SHOTS = fileURLToPath(new URL('./.artifacts/', import.meta.url));

let peers: Peers;
let app: App;

beforeAll(async () => {
  peers = await startPeers();
  mkdirSync(SHOTS, { recursive: true });
}, 120_000);
afterAll(() => peers?.stop());
beforeEach(async () => {
  peers.reset();
  app = await startApp({
    args: peers.chromiumArgs(),
    viewport: { width: 900, height: 700 },
  });
  app.shell.updater.offer = {
    version: '0.1.27',
    notes: 'Correções:\n- ladder mais rápida\n- menos memória',
    date: null,
  };
});
afterEach(() => app?.close());

const shot = (p: Page, name: string) => p.screenshot({ path: `${SHOTS}update-${name}.png` });

async function markets(): Promise<Page> {
  const p = await app.openWindow('main', '/markets');
  await p.getByRole('dialog').waitFor();
  return p;
}

it('downloads with progress; escape and an outside click close nothing meanwhile; then restarts', async () => {
  let release!: () => void;
  app.shell.updater.hold = new Promise<void>((r) => (release = r));
  app.shell.updater.contentLength = 4 * 1_048_576;
  app.shell.updater.chunks = [1_048_576, 1_048_576];
  const p = await markets();
  const dialog = p.getByRole('dialog');
  await dialog.getByText('Atualizar para a versão 0.1.27?').waitFor();
  expect(await dialog.getByText(/Correções/).innerText()).toBe('Correções:\n- ladder mais rápida\n- menos memória');
  await shot(p, 'available');

  await dialog.getByRole('button', { name: 'Baixar atualização' }).click();
  await dialog.getByText('Baixando… 2.0 de 4.0 MB').waitFor();
  await shot(p, 'downloading');
  await p.keyboard.press('Escape');
  await p.mouse.click(5, 690);
  expect(await dialog.isVisible()).toBe(true);
  expect(await dialog.getByRole('button', { name: 'Baixando…' }).isDisabled()).toBe(true);

  release();
  await dialog.getByRole('button', { name: 'Reiniciar agora' }).waitFor();
  expect(await p.getByTestId('update-warning').count()).toBe(0);
  await shot(p, 'ready');
  await dialog.getByRole('button', { name: 'Reiniciar agora' }).click();
  await expect.poll(() => app.shell.updater.restarts).toBe(1);
  const names = app.shell.calls.map((c) => c.name).filter((n) => n.startsWith('shell:updater') || n === 'shell:process.restart');
  expect(names).toEqual(['shell:updater.check', 'shell:updater.download', 'shell:updater.install', 'shell:process.restart']);
});

it('warns of open ladders before a restart, and shows a refused signature with a retry', async () => {
  app.shell.updater.chunks = [700_000];
  const p = await markets();
  await app.openWindow('ladder-y1', '/');
  // The main window in front again: a page behind another runs no animations, so a closing dialog would stay.
  await p.bringToFront();
  const dialog = p.getByRole('dialog');
  await dialog.getByRole('button', { name: 'Baixar atualização' }).click();
  await p.getByTestId('update-warning').getByText('1 ladder aberta. As ordens permanecem na corretora.').waitFor();
  await shot(p, 'warning');
  await dialog.getByRole('button', { name: 'Depois' }).click();
  await expect.poll(() => p.getByRole('dialog').count()).toBe(0);
  await shot(p, 'header');

  app.shell.updater.downloadRefusal = "the package's signature does not match its contents";
  await p.getByTestId('update-button').click();
  await p.getByRole('dialog').getByRole('button', { name: 'Reiniciar agora' }).waitFor();
  // The phase survives closing the dialog; a failed install offers a retry, which downloads again.
  app.shell.updater.installRefusal = 'could not install the update: Permission denied';
  await p.getByRole('dialog').getByRole('button', { name: 'Reiniciar agora' }).click();
  await p.getByTestId('update-error').getByText('could not install the update: Permission denied').waitFor();
  await p.getByRole('dialog').getByRole('button', { name: 'Tentar de novo' }).click();
  await p.getByTestId('update-error').getByText("the package's signature does not match its contents").waitFor();
  await p.getByRole('dialog').getByText('Falha ao atualizar.').waitFor();
  await shot(p, 'error');
});
