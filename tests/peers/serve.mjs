// Starts the peers of serve.ts in a process of their own. The peers' modules
// are TypeScript with the interface's aliases and Vite's module globs, so
// they are first built for Node by the interface's own Vite (its packages
// live in web/node_modules), into a folder of their own beside those
// packages so that the built file finds them.
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const web = join(here, '../../web');
const vite = await import(pathToFileURL(createRequire(join(web, 'package.json')).resolve('vite')).href);

// The peers are test support: besides the shipped build's aliases (from the
// config file) they need the tests' own, as web/aliases.ts names them.
const testOnly = { '@peers': here, ws: join(web, 'node_modules/ws/wrapper.mjs') };
const outDir = mkdtempSync(join(web, 'node_modules', '.velatrix-peers-'));
await vite.build({
  root: web,
  configFile: join(web, 'vite.config.ts'),
  logLevel: 'error',
  resolve: { alias: testOnly },
  build: { ssr: join(here, 'serve.ts'), outDir, emptyOutDir: true, rollupOptions: { output: { entryFileNames: 'serve.mjs' } } },
});
const { serve } = await import(pathToFileURL(join(outDir, 'serve.mjs')).href);
rmSync(outDir, { recursive: true, force: true });
await serve();
