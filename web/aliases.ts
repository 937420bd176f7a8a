import { fileURLToPath } from 'node:url';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

/** Module aliases shared by the build and the tests. */
export const aliases = {
  '@app': here('./app'),
  '@account': here('./account'),
  '@market': here('./market'),
  '@ladder': here('./ladder'),
  '@peers': here('../tests/peers'),
  // Test support outside this folder imports these; resolve them from here.
  ws: here('./node_modules/ws/wrapper.mjs'),
};
