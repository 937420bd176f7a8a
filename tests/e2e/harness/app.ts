/**
 * One program run for a page test: the built interface on a loopback server,
 * a fresh Chromium profile, and the shell double in every window.
 *
 *   const app = await startApp();
 *   const main = await app.openWindow('main', '/');
 *   ...
 *   await app.close();
 */
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import type { BrowserContext, Page } from 'playwright-core';
import { launchBrowser } from './browser';
import { startStaticServer, WEB_DIST } from './server';
import { ShellDouble, type ShellDoubleOptions } from './shellDouble';

export interface App {
  url: string;
  context: BrowserContext;
  shell: ShellDouble;
  /** A new window of the program under that label, on a path of the interface. */
  openWindow(label?: string, path?: string): Promise<Page>;
  close(): Promise<void>;
}

export interface StartAppOptions extends ShellDoubleOptions {
  /** Served instead of the built interface (a test page built elsewhere). */
  root?: string;
  viewport?: { width: number; height: number };
  /** Further Chromium flags (the test peers' host mapping and key). */
  args?: string[];
  /** The pages' time zone (the machine's when absent). */
  timezoneId?: string;
  /** Leave the shell out, as in a plain browser. */
  withoutShell?: boolean;
  /** A double prepared by the test (commands added before any page runs). */
  shell?: ShellDouble;
}

export async function startApp(options: StartAppOptions = {}): Promise<App> {
  const root = options.root ?? WEB_DIST;
  if (!existsSync(join(root, 'index.html')))
    throw new Error(`no built interface in ${root}: run \`npm run build\` in web/ first`);
  const server = await startStaticServer(root);
  const browser = await launchBrowser({ viewport: options.viewport, args: options.args, timezoneId: options.timezoneId });
  const shell = options.shell ?? new ShellDouble(options);
  if (!options.withoutShell) await shell.install(browser.context, server.url);
  else await shell.attach(browser.context, server.url);
  return {
    url: server.url,
    context: browser.context,
    shell,
    openWindow: (label = 'main', path = '/') => shell.openWindow(label, path),
    async close() {
      await browser.close();
      await server.close();
    },
  };
}
