import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { aliases } from './aliases';

// A test build also carries the pages under testing/, which window tests of
// the real program open; the shipped build has only the application.
const testPages: Record<string, string> = process.env.VITE_TEST_BUILD === '1' ? { peers: 'testing/peers/index.html' } : {};

export default defineConfig({
  plugins: [react(), tailwindcss()],
  resolve: { alias: aliases },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The interface runs only inside the shell's web view or the test browser.
    target: 'es2022',
    modulePreload: { polyfill: false },
    rollupOptions: { input: { main: 'index.html', ...testPages } },
  },
});
