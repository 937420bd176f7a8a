import { fileURLToPath } from 'node:url';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

/** Module aliases of the shipped build: the interface's four areas and nothing else. */
export const aliases = {
  '@app': here('./app'),
  '@account': here('./account'),
  '@market': here('./market'),
  '@ladder': here('./ladder'),
};

/** The tests' aliases: the build's, the local fake peers, and `ws` for test support outside this folder. */
export const testAliases = {
  ...aliases,
  '@peers': here('../tests/peers'),
  ws: here('./node_modules/ws/wrapper.mjs'),
};
