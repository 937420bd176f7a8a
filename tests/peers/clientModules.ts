import type { Peers } from './peers';

/**
 * Points the interface's build-time endpoints at the peers and loads fresh
 * copies of the modules under test (endpoints are read when a module loads).
 */
export async function loadAgainstPeers<T>(peers: Peers, load: () => Promise<T>): Promise<T> {
  vi.resetModules();
  for (const [k, v] of Object.entries(peers.viteEnv())) vi.stubEnv(k, v);
  return load();
}

/** The data records logged under `tag`, read back from the diagnostics dump. */
export function diagData(dump: string, tag: string): unknown[] {
  const out: unknown[] = [];
  for (const line of dump.split('\n')) {
    const m = /^\s*\d+ms (\S+)(?: (.*))?$/.exec(line);
    if (m && m[1] === tag) out.push(m[2] ? JSON.parse(m[2]) : undefined);
  }
  return out;
}
