import { defineConfig } from 'vitest/config';
import { testAliases } from '../aliases';

// The ladder profile runs under vitest only for the peers' module loading; it asserts nothing.
//   cd web && npm run build && npx vitest run --config bench/vitest.profile.config.ts
export default defineConfig({
  resolve: { alias: testAliases },
  test: {
    globals: true,
    globalSetup: ['../tests/peers/globalSetup.ts'],
    include: ['bench/ladderProfile.run.ts'],
    environment: 'node',
    testTimeout: 300_000,
    hookTimeout: 60_000,
  },
});
