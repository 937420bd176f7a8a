/**
 * Builds a test page that lives beside the tests (an index.html and its
 * scripts) with the interface's own build settings, so it draws with the
 * real kit, styles and stores. Returns the folder to serve.
 */
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { build } from 'vite';
import { testAliases } from '../../../web/aliases';

const webModules = fileURLToPath(new URL('../../../web/node_modules/', import.meta.url));

export async function buildPage(folder: string): Promise<string> {
  const outDir = mkdtempSync(join(tmpdir(), 'velatrix-page-'));
  await build({
    root: folder,
    configFile: false,
    logLevel: 'warn',
    plugins: [react(), tailwindcss()],
    // The page's own bare imports resolve from the interface's packages.
    resolve: {
      alias: {
        ...testAliases,
        react: join(webModules, 'react'),
        'react-dom': join(webModules, 'react-dom'),
        'react-router': join(webModules, 'react-router'),
      },
    },
    build: { outDir, emptyOutDir: true, target: 'es2022', chunkSizeWarningLimit: 4096 },
  });
  return outDir;
}
