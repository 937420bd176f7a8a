import { createServer, type Server } from 'node:https';
import type { IncomingMessage, ServerResponse } from 'node:http';
import type { AddressInfo, Socket } from 'node:net';
import { WebSocketServer } from 'ws';
import { makeTestCa, type TestCa } from './ca';
import { PeerSocket } from './peerSocket';
import {
  compilePath,
  type CompiledPath,
  type PeerAnswer,
  type PeerModule,
  type PeerRoute,
  type PeerSocketRoute,
  type RecordedRequest,
  type RouteContext,
} from './registry';
import { PEER_SERVICES, PRODUCTION_HOSTS, type PeerService } from './services';

/** State that route modules keep on the peers; each module adds its own fields. */
// eslint-disable-next-line @typescript-eslint/no-empty-object-type
export interface PeerState {}

export interface StartOptions {
  /** Extra modules besides those under routes/ (a test's own routes). */
  modules?: PeerModule[];
  ca?: TestCa;
}

type Handler = (ctx: RouteContext) => PeerAnswer | Promise<PeerAnswer>;

interface Scripted {
  service: PeerService;
  method: string;
  path: CompiledPath;
  answers: PeerAnswer[];
}

interface Compiled<T> {
  route: T;
  path: CompiledPath;
}

const discovered = import.meta.glob<PeerModule>('./routes/*.ts', { eager: true, import: 'default' });

const CENTRAL_HTTP = /^((?:\/[^/]+)*?)\/api(\/.*)?$/;
const CENTRAL_WS = /^((?:\/[^/]+)*?)(\/ws\/.*)$/;

function splitCentral(rawPath: string, ws: boolean): { server: string; path: string } | null {
  const m = (ws ? CENTRAL_WS : CENTRAL_HTTP).exec(rawPath);
  if (!m) return null;
  return { server: m[1].replace(/^\//, ''), path: m[2] ?? '/' };
}

function readBody(req: IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    req.on('data', (c: Buffer) => chunks.push(c));
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

// Captured at load, so that tests running fake timers can still wait on the peers.
const realSetTimeout = globalThis.setTimeout;
const sleep = (ms: number) => new Promise((r) => realSetTimeout(r, ms));

/**
 * Local stand-ins for the exchange's services and the vendor's server: HTTPS
 * and WSS on 127.0.0.1, one port per service, a throw-away CA, every request
 * recorded, and a scripting interface for tests.
 */
export class Peers {
  readonly requests: RecordedRequest[] = [];
  readonly sockets: PeerSocket[] = [];
  readonly state = {} as PeerState;
  private servers = new Map<PeerService, Server>();
  private ports = new Map<PeerService, number>();
  private routes: Compiled<PeerRoute>[] = [];
  private socketRoutes: Compiled<PeerSocketRoute>[] = [];
  private scripted: Scripted[] = [];
  private overrides: Compiled<PeerRoute>[] = [];
  private silentServices = new Set<PeerService>();
  /**
   * Seconds a browser may keep a preflight's answer. The exchange's own value
   * is not published; 0 makes every cross-origin POST wait for a preflight.
   */
  preflightMaxAge = 0;
  private connections = new Set<Socket>();
  private socketWaiters: (() => void)[] = [];

  private constructor(
    readonly ca: TestCa,
    private readonly modules: PeerModule[],
  ) {
    for (const m of modules) {
      for (const r of m.routes ?? []) this.routes.push({ route: r, path: compilePath(r.path) });
      for (const s of m.sockets ?? []) this.socketRoutes.push({ route: s, path: compilePath(s.path) });
    }
    this.layModuleState();
  }

  /** Each route module lays its own state on `state` afresh. */
  private layModuleState(): void {
    for (const m of this.modules) m.setup?.(this);
  }

  static async start(options: StartOptions = {}): Promise<Peers> {
    const ca = options.ca ?? makeTestCa(Object.values(PRODUCTION_HOSTS), process.env.VELATRIX_PEERS_CA_DIR);
    const peers = new Peers(ca, [...Object.values(discovered), ...(options.modules ?? [])]);
    await Promise.all(PEER_SERVICES.map((s) => peers.listen(s)));
    return peers;
  }

  private async listen(service: PeerService): Promise<void> {
    const server = createServer({ key: this.ca.key, cert: this.ca.cert }, (req, res) => {
      void this.handle(service, req, res);
    });
    const wss = new WebSocketServer({ noServer: true });
    server.on('connection', (c: Socket) => {
      this.connections.add(c);
      c.on('close', () => this.connections.delete(c));
    });
    server.on('secureConnection', (c: Socket) => {
      this.connections.add(c);
      c.on('close', () => this.connections.delete(c));
    });
    server.on('upgrade', (req: IncomingMessage, socket: Socket, head: Buffer) => this.upgrade(service, wss, req, socket, head));
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    this.servers.set(service, server);
    this.ports.set(service, (server.address() as AddressInfo).port);
  }

  // ---- addresses -------------------------------------------------------

  port(service: PeerService): number {
    return this.ports.get(service)!;
  }

  /** The loopback origin of a service, as a client in Node addresses it. */
  url(service: PeerService, scheme: 'https' | 'wss' = 'https'): string {
    return `${scheme}://127.0.0.1:${this.port(service)}`;
  }

  /** An API base of central: the distributor ('') or an assigned server under a path prefix. */
  centralApi(server = ''): string {
    return `${this.url('central')}${server ? `/${server}` : ''}/api`;
  }

  /** Build-time endpoint variables that point a Node-side client at the peers. */
  viteEnv(): Record<string, string> {
    return {
      VITE_API_URL: this.centralApi(),
      VITE_CLOB_REST_URL: this.url('clob'),
      VITE_CLOB_USER_WS_URL: `${this.url('clobWs', 'wss')}/ws/user`,
      VITE_CLOB_MARKET_WS_URL: `${this.url('clobWs', 'wss')}/ws/market`,
      VITE_DATA_API_URL: this.url('data'),
      VITE_GAMMA_API_URL: this.url('gamma'),
      VITE_STATUS_URL: this.url('status'),
      VITE_SITE_URL: this.url('site'),
    };
  }

  /**
   * Chromium flags that send the production hosts to the peers (every other
   * host fails to resolve) and trust the peers' server key.
   */
  chromiumArgs(): string[] {
    const rules = PEER_SERVICES.map((s) => `MAP ${PRODUCTION_HOSTS[s]}:443 127.0.0.1:${this.port(s)}`);
    rules.push('MAP * ~NOTFOUND', 'EXCLUDE 127.0.0.1');
    return [`--host-resolver-rules=${rules.join(', ')}`, `--ignore-certificate-errors-spki-list=${this.ca.spki}`];
  }

  /** Environment for native clients and Node processes that talk to the peers. */
  clientEnv(): Record<string, string> {
    return { SSL_CERT_FILE: this.ca.caFile, NODE_EXTRA_CA_CERTS: this.ca.caFile };
  }

  // ---- scripting -------------------------------------------------------

  /** Queues answers for the next matching requests; they come before the route's own answer. */
  queue(service: PeerService, method: string, path: string, ...answers: PeerAnswer[]): void {
    this.scripted.push({ service, method: method.toUpperCase(), path: compilePath(path), answers });
  }

  /** Replaces a route's answer until `reset`. */
  override(service: PeerService, method: string, path: string, handle: Handler): void {
    this.overrides.unshift({ route: { service, method: method.toUpperCase(), path, handle }, path: compilePath(path) });
  }

  /** A silent service leaves every request hanging and its sockets mute. */
  silence(service: PeerService, on = true): void {
    if (on) this.silentServices.add(service);
    else this.silentServices.delete(service);
    for (const s of this.sockets) if (s.service === service) s.silent = on;
  }

  /**
   * Back to the state of a fresh start: scripts, overrides, silences and the
   * record dropped, and every route module's state laid anew (books, markets,
   * accounts, orders). Open sockets stay open; what a test pushes after the
   * reset goes through the new state.
   */
  reset(): void {
    this.preflightMaxAge = 0;
    this.scripted = [];
    this.overrides = [];
    this.silentServices.clear();
    this.requests.length = 0;
    this.layModuleState();
  }

  // ---- record ----------------------------------------------------------

  find(service: PeerService, method: string, path?: string, opts: { preflight?: boolean } = {}): RecordedRequest[] {
    const pre = opts.preflight ?? false;
    return this.requests.filter(
      (r) =>
        r.service === service && r.method === method.toUpperCase() && (path == null || r.path === path) && r.preflight === pre,
    );
  }

  openSockets(service: PeerService, path?: string): PeerSocket[] {
    return this.sockets.filter((s) => s.service === service && !s.closed && (path == null || s.path === path));
  }

  /** Resolves when a socket matching `pred` is open. */
  async waitForSocket(pred: (s: PeerSocket) => boolean, timeoutMs = 10_000): Promise<PeerSocket> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const s = this.sockets.find((x) => !x.closed && pred(x));
      if (s) return s;
      if (Date.now() > deadline) throw new Error('peers: no such socket in time');
      await new Promise<void>((r) => {
        this.socketWaiters.push(r);
        realSetTimeout(r, 50);
      });
    }
  }

  /** Resolves when `pred` holds, polling the record and the peers' state. */
  async until(pred: () => boolean, timeoutMs = 10_000, what = 'condition'): Promise<void> {
    const deadline = Date.now() + timeoutMs;
    while (!pred()) {
      if (Date.now() > deadline) throw new Error(`peers: ${what} not met in time`);
      await sleep(20);
    }
  }

  async stop(): Promise<void> {
    for (const s of this.sockets) if (!s.closed) s.drop();
    for (const c of this.connections) c.destroy();
    await Promise.all([...this.servers.values()].map((s) => new Promise<void>((r) => s.close(() => r()))));
  }

  // ---- serving ---------------------------------------------------------

  private record(service: PeerService, req: IncomingMessage, body: string, flags: { preflight: boolean; upgrade: boolean }) {
    const url = new URL(req.url ?? '/', 'https://peer');
    let server = '';
    let path = url.pathname;
    if (service === 'central') {
      const split = splitCentral(url.pathname, flags.upgrade);
      if (split) ({ server, path } = split);
    }
    const rec: RecordedRequest = {
      service,
      method: req.method ?? 'GET',
      server,
      path,
      query: Object.fromEntries(url.searchParams),
      url: req.url ?? '/',
      headers: req.headers,
      body,
      ...flags,
      at: Date.now(),
    };
    this.requests.push(rec);
    return rec;
  }

  private corsHeaders(req: IncomingMessage): Record<string, string> {
    const origin = req.headers.origin;
    return origin ? { 'Access-Control-Allow-Origin': origin, Vary: 'Origin', 'Access-Control-Expose-Headers': '*' } : {};
  }

  private async handle(service: PeerService, req: IncomingMessage, res: ServerResponse): Promise<void> {
    const body = await readBody(req);
    const cors = this.corsHeaders(req);
    if (req.method === 'OPTIONS' && req.headers['access-control-request-method']) {
      this.record(service, req, body, { preflight: true, upgrade: false });
      res.writeHead(204, {
        ...cors,
        'Access-Control-Allow-Methods': 'GET, POST, PUT, DELETE, OPTIONS',
        'Access-Control-Allow-Headers': req.headers['access-control-request-headers'] ?? '',
        'Access-Control-Max-Age': String(this.preflightMaxAge),
      });
      res.end();
      return;
    }
    const rec = this.record(service, req, body, { preflight: false, upgrade: false });
    if (this.silentServices.has(service)) return; // hangs until the peers stop
    const answer = await this.answerFor(service, rec);
    if (answer.delayMs) await sleep(answer.delayMs);
    if (answer.hang) return;
    if (answer.drop) {
      // No answer at all: the client sees the connection end (status 0 in a page).
      req.socket.destroy();
      return;
    }
    const isText = typeof answer.body === 'string';
    const payload = answer.body === undefined ? '' : isText ? (answer.body as string) : JSON.stringify(answer.body);
    const headers = {
      ...cors,
      'Content-Type': isText ? 'text/plain; charset=utf-8' : 'application/json',
      ...answer.headers,
    };
    // An empty status text stands for an HTTP/2 answer, which carries none.
    if (answer.statusText === undefined) res.writeHead(answer.status ?? 200, headers);
    else res.writeHead(answer.status ?? 200, answer.statusText, headers);
    if (answer.bodyDelayMs) {
      // A trickling body: the client has its headers and waits for the rest.
      res.on('error', () => {});
      res.flushHeaders();
      const half = Math.floor(payload.length / 2);
      res.write(payload.slice(0, half));
      await sleep(answer.bodyDelayMs);
      if (!res.destroyed) res.end(payload.slice(half));
      return;
    }
    res.end(payload);
  }

  private async answerFor(service: PeerService, req: RecordedRequest): Promise<PeerAnswer> {
    const scripted = this.scripted.find(
      (s) => s.service === service && s.method === req.method && s.answers.length > 0 && s.path.match(req.path),
    );
    if (scripted) return scripted.answers.shift()!;
    for (const list of [this.overrides, this.routes]) {
      for (const { route, path } of list) {
        if (route.service !== service || route.method !== req.method) continue;
        const params = path.match(req.path);
        if (params) return route.handle({ req, params, peers: this });
      }
    }
    return { status: 404, body: { error: 'not found' } };
  }

  private upgrade(service: PeerService, wss: WebSocketServer, req: IncomingMessage, socket: Socket, head: Buffer): void {
    const rec = this.record(service, req, '', { preflight: false, upgrade: true });
    const found = this.socketRoutes
      .filter((s) => s.route.service === service)
      .map((s) => ({ route: s.route, params: s.path.match(rec.path) }))
      .find((s) => s.params);
    if (!found) {
      socket.end('HTTP/1.1 404 Not Found\r\n\r\n');
      return;
    }
    wss.handleUpgrade(req, socket, head, (ws) => {
      const peerSocket = new PeerSocket(service, rec.path, rec, ws);
      peerSocket.silent = this.silentServices.has(service);
      this.sockets.push(peerSocket);
      found.route.onConnection(peerSocket, { req: rec, params: found.params!, peers: this });
      for (const w of this.socketWaiters.splice(0)) w();
    });
  }
}

export const startPeers = (options?: StartOptions) => Peers.start(options);
