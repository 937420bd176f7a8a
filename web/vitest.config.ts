import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { testAliases } from './aliases';

// Pure logic (arithmetic, parsing, signing) needs no DOM and starts faster
// without one; a test of that kind is listed here.
const LOGIC = [
  'ladder/math/**/*.test.ts',
  'market/bookStore/bookMath.test.ts',
  'market/marketSocket.test.ts',
  'account/{authHeaders,funders,orderAmounts,orderSigning,scrub}.test.ts',
  'app/requestJson.test.ts',
];

// Three projects: pure logic in Node, the other units in a DOM (every
// *.test.ts(x) under the interface's folders), and browser tests that drive
// Debian's Chromium on the built interface (tests/e2e/*.e2e.test.ts), which
// need `npm run build` first.
export default defineConfig({
  plugins: [react()],
  resolve: { alias: testAliases },
  test: {
    globals: true,
    // The test peers' CA, made before the workers start so that they trust it.
    globalSetup: ['../tests/peers/globalSetup.ts'],
    projects: [
      {
        extends: true,
        test: {
          name: 'logic',
          environment: 'node',
          testTimeout: 30_000,
          include: LOGIC,
        },
      },
      {
        extends: true,
        test: {
          name: 'unit',
          environment: 'jsdom',
          // Shared, noisy machines: a slow run is not a failure of the code under test.
          testTimeout: 30_000,
          include: ['{app,account,market,ladder}/**/*.test.{ts,tsx}'],
          exclude: LOGIC,
          // Time texts and calendar days depend on the zone: one with a daylight-saving change, for
          // every run (the zone of market/timeStatusCases.ts).
          env: { TZ: 'America/New_York' },
        },
      },
      {
        extends: true,
        test: {
          name: 'e2e',
          environment: 'node',
          include: ['../tests/e2e/**/*.e2e.test.ts'],
          testTimeout: 60_000,
          hookTimeout: 60_000,
          fileParallelism: false,
        },
      },
    ],
  },
});
