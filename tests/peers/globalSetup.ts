import { rmSync } from 'node:fs';
import { makeTestCa } from './ca';
import { PRODUCTION_HOSTS } from './services';

/**
 * Makes the peers' throw-away CA once per test run, before the test workers
 * start, so that every worker's TLS clients trust it (Node reads
 * NODE_EXTRA_CA_CERTS only when a process starts) and every worker's peers
 * serve the same certificate.
 */
export default function setup(): () => void {
  const ca = makeTestCa(Object.values(PRODUCTION_HOSTS));
  process.env.VELATRIX_PEERS_CA_DIR = ca.dir;
  process.env.NODE_EXTRA_CA_CERTS = ca.caFile;
  return () => rmSync(ca.dir, { recursive: true, force: true });
}
