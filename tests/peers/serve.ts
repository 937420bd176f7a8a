/**
 * The peers as a process of their own, for tests outside Node (the window
 * tests of the real program). One JSON line per message: first a "ready"
 * line with the endpoints and the CA file, then one answer per command read
 * from standard input. The peers stop when the input ends.
 */
import { rmSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { startPeers } from './peers';
import type { BookInit } from './market';
import type { PeerApiKey, PeerMarket } from './routes/account';
import type { PeerService } from './services';

const say = (message: unknown) => process.stdout.write(`${JSON.stringify(message)}\n`);

export async function serve(): Promise<void> {
  const peers = await startPeers();
  const ownCa = !process.env.VELATRIX_PEERS_CA_DIR;
  const endpoints: Record<string, string> = {};
  for (const [name, value] of Object.entries(peers.viteEnv())) endpoints[name.replace(/^VITE_/, '')] = value;
  endpoints.STATUS_URL = peers.url('status');
  endpoints.SITE_URL = peers.url('site');
  endpoints.UPDATE_FEED_URL = `${peers.url('central')}/updates/latest.json`;

  let stopping = false;
  const stop = async () => {
    if (stopping) return;
    stopping = true;
    await peers.stop();
    if (ownCa) rmSync(peers.ca.dir, { recursive: true, force: true });
    process.exit(0);
  };

  type Command = { id?: unknown; op?: string } & Record<string, unknown>;
  const run = async (c: Command): Promise<unknown> => {
    const service = c.service as PeerService;
    switch (c.op) {
      case 'setBook':
        peers.state.market.setBook(String(c.token), (c.book ?? {}) as BookInit);
        return null;
      case 'setApiKey':
        peers.state.account.apiKeys.set(String(c.address), c.key as PeerApiKey);
        return null;
      case 'setMarket':
        peers.state.account.markets.set(String(c.token), c.market as PeerMarket);
        return null;
      case 'requests':
        return peers.requests.map((r) => ({
          service: r.service,
          method: r.method,
          path: r.path,
          server: r.server,
          preflight: r.preflight,
          upgrade: r.upgrade,
          origin: r.headers.origin ?? null,
          at: r.at,
        }));
      case 'waitSocket': {
        const s = await peers.waitForSocket((x) => x.service === service && x.path === c.path, Number(c.timeoutMs ?? 10_000));
        return { path: s.path, received: s.received };
      }
      case 'push': {
        const open = peers.openSockets(service, String(c.path));
        for (const s of open) s.push(c.frame);
        return open.length;
      }
      case 'reset':
        peers.reset();
        return null;
      case 'setEvents':
        peers.state.catalogue.events = (c.events ?? []) as typeof peers.state.catalogue.events;
        return null;
      default:
        throw new Error(`unknown op ${String(c.op)}`);
    }
  };

  const lines = createInterface({ input: process.stdin });
  lines.on('line', (line) => {
    let c: Command;
    try {
      c = JSON.parse(line) as Command;
    } catch {
      say({ error: 'not JSON' });
      return;
    }
    if (c.op === 'stop') {
      say({ id: c.id, value: null });
      void stop();
      return;
    }
    run(c).then(
      (value) => say({ id: c.id, value }),
      (e: unknown) => say({ id: c.id, error: e instanceof Error ? e.message : String(e) }),
    );
  });
  lines.on('close', () => void stop());
  say({ event: 'ready', endpoints, caFile: peers.ca.caFile });
}
