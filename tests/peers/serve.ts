/**
 * The peers as a process of their own, for tests outside Node (the window
 * tests of the real program). One JSON line per message: first a "ready"
 * line with the endpoints and the CA file, then one answer per command read
 * from standard input. The peers stop when the input ends.
 */
import { rmSync } from 'node:fs';
import { getAddress, privateKeyToAccount } from '@account/testing/evm';
import { funderCandidates } from '@account/funders';
import { createInterface } from 'node:readline';
import { startPeers } from './peers';
import type { BookInit, Side } from './market';
import { heldRow, type PeerApiKey, type PeerMarket, type PeerOrderScript } from './routes/account';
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
          ...(c.full ? { headers: r.headers, body: r.body } : {}),
        }));
      case 'book':
        return peers.state.market.restBook(String(c.token));
      case 'priceChange':
        peers.state.market.pushPriceChange(String(c.token), c.changes as { price: string; size: string; side: Side }[]);
        return null;
      case 'profile':
        peers.state.account.profiles.set(String(c.signer), String(c.wallet));
        return null;
      case 'catalogue':
        peers.state.catalogue.events = c.events as Record<string, unknown>[];
        peers.state.catalogue.setFeed([{ eventos: c.events }]);
        return null;
      case 'orderScript':
        peers.state.account.orderScript.push(c.script as PeerOrderScript);
        return null;
      case 'orders': {
        const s = peers.state.account;
        const orders = [...s.orders].map(([id, held]) => ({
          ...heldRow(id, held),
          owner: held.owner,
        }));
        return {
          orders,
          lastRefusal: s.lastRefusal,
          apiKeys: [...s.apiKeys.values()].map((k) => k.apiKey),
        };
      }
      case 'fill': {
        // The exchange's frames for a partial fill, each pushed once to the owner's user channel.
        const { order, trade } = peers.state.userChannel.fill(
          String(c.orderId),
          Number(c.qty),
          Number(c.price),
          String(c.tradeId),
        );
        const owner = (order as { owner: string }).owner;
        const ch = peers.state.userChannel;
        let pushed = ch.push(owner, order);
        for (const status of (c.statuses as string[] | undefined) ?? ['MATCHED']) pushed += ch.push(owner, trade(status));
        return pushed;
      }
      case 'dataRows':
        // What the data API reads back for an address: positions and trades.
        if (c.positions) peers.state.data.positions.set(String(c.user), c.positions as never);
        if (c.trades) peers.state.data.trades.set(String(c.user), c.trades as never);
        return null;
      case 'profileOfKey': {
        // The public profile of a key's proxy wallet, as discovery finds it.
        const signer = getAddress(privateKeyToAccount(String(c.key) as `0x${string}`).address);
        const wallet = funderCandidates(signer).find((f) => f.tipo === 'POLY_PROXY')!.address;
        peers.state.account.profiles.set(signer, wallet);
        return { signer, wallet };
      }
      case 'apiKeys':
        return [...peers.state.account.apiKeys.values()];
      case 'stream': {
        // A scripted stream of level changes on one token, `rate` a second for
        // `seconds`: the sizes of the book's first levels walk up and down.
        const token = String(c.token);
        const book = peers.state.market.books.get(token);
        if (!book) throw new Error(`no book ${token}`);
        const rate = Number(c.rate ?? 200);
        const every = 10;
        const perTick = Math.max(1, Math.round((rate * every) / 1000));
        const bids = [...book.bids.keys()];
        const asks = [...book.asks.keys()];
        let n = 0;
        const end = Date.now() + Number(c.seconds ?? 5) * 1000;
        const timer = setInterval(() => {
          if (Date.now() >= end || !peers.state.market.books.has(token)) {
            clearInterval(timer);
            return;
          }
          const changes = Array.from({ length: perTick }, () => {
            n += 1;
            const buy = n % 2 === 0;
            const levels = buy ? bids : asks;
            return {
              price: levels[n % levels.length],
              size: String(100 + (n % 50)),
              side: (buy ? 'BUY' : 'SELL') as Side,
            };
          });
          peers.state.market.pushPriceChange(token, changes);
        }, every);
        return null;
      }
      case 'silence':
        peers.silence(service, c.on !== false);
        return null;
      case 'preflightMaxAge':
        peers.preflightMaxAge = Math.max(0, Math.floor(Number(c.seconds) || 0));
        return null;
      case 'silenceSockets': {
        // Mutes the open sockets of a path only (no keep-alive answer, no frames); new ones speak.
        const open = peers.openSockets(service, String(c.path));
        for (const s of open) s.silent = c.on !== false;
        return open.length;
      }
      case 'dropSockets': {
        const open = peers.openSockets(service, String(c.path));
        for (const s of open) s.drop();
        return open.length;
      }
      case 'sockets':
        return peers.sockets.map((s) => ({
          service: s.service,
          path: s.path,
          closed: s.closed,
          tokens: [...s.tokens],
          origin: s.request.headers.origin ?? null,
          userAgent: s.request.headers['user-agent'] ?? null,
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
