import type { IncomingHttpHeaders } from 'node:http';
import type { PeerService } from './services';
import type { Peers } from './peers';
import type { PeerSocket } from './peerSocket';

/** One request as the peers saw it. `path` is relative to the API base for central. */
export interface RecordedRequest {
  service: PeerService;
  method: string;
  /** For central: the server's path prefix without slashes ('' for the distributor). */
  server: string;
  path: string;
  query: Record<string, string>;
  url: string;
  headers: IncomingHttpHeaders;
  body: string;
  /** A CORS preflight that the peers answered themselves. */
  preflight: boolean;
  /** A websocket upgrade. */
  upgrade: boolean;
  at: number;
}

export interface PeerAnswer {
  status?: number;
  /** The reason phrase; "" sends none, as an HTTP/2 answer would. */
  statusText?: string;
  /** An object is sent as JSON; a text as it stands. */
  body?: unknown;
  headers?: Record<string, string>;
  delayMs?: number;
  /** Sends the headers and the first half of the body, then the rest this much later. */
  bodyDelayMs?: number;
  /** Never answer (the connection is dropped when the peers stop). */
  hang?: boolean;
  /** Drops the connection instead of answering. */
  drop?: boolean;
}

export interface RouteContext {
  req: RecordedRequest;
  params: Record<string, string>;
  peers: Peers;
}

export interface PeerRoute {
  service: PeerService;
  method: string;
  /** A path with `:name` segments, e.g. "/order/book/:token". */
  path: string;
  handle(ctx: RouteContext): PeerAnswer | Promise<PeerAnswer>;
}

export interface PeerSocketRoute {
  service: PeerService;
  path: string;
  onConnection(socket: PeerSocket, ctx: RouteContext): void;
}

/**
 * A file of routes. Every module under `routes/` is picked up by the peers on
 * start, so a new area adds its routes in a file of its own.
 */
export interface PeerModule {
  routes?: PeerRoute[];
  sockets?: PeerSocketRoute[];
  /** Called at start and at every `reset`, to lay down the module's own state on `peers.state` afresh. */
  setup?(peers: Peers): void;
}

export function definePeerModule(m: PeerModule): PeerModule {
  return m;
}

export interface CompiledPath {
  match(path: string): Record<string, string> | null;
}

export function compilePath(pattern: string): CompiledPath {
  const names: string[] = [];
  const source = pattern
    .split('/')
    .map((part) => {
      if (part.startsWith(':')) {
        names.push(part.slice(1));
        return '([^/]+)';
      }
      return part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    })
    .join('/');
  const re = new RegExp(`^${source}$`);
  return {
    match(path) {
      const m = re.exec(path);
      if (!m) return null;
      return Object.fromEntries(names.map((n, i) => [n, decodeURIComponent(m[i + 1])]));
    },
  };
}
