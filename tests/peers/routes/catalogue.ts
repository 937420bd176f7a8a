import type { PeerAnswer, RecordedRequest, RouteContext } from '../registry';
import { definePeerModule } from '../registry';

type EventRecord = Record<string, unknown>;

/** What one attempt at a feed part answers instead of the plain part. */
export interface FeedPlan {
  /** A failure status (its body is a `detail`). */
  status?: number;
  /** Sent in place of the part's events (a body that is not a list, say). */
  body?: unknown;
  /** Leave `X-Catalogo-Partes` out. */
  withoutPartes?: boolean;
  /** Answer 304 whatever the request carried. */
  notModified?: boolean;
  /** Wait this long before the headers. */
  delayMs?: number;
  /** Send the headers and half of the body, then the rest this much later. */
  bodyDelayMs?: number;
  /** Never answer. */
  hang?: boolean;
}

export interface FeedPart {
  eventos: unknown;
  /** The part's ETag; a request whose `If-None-Match` names it gets a 304. */
  etag?: string;
}

export interface CatalogueState {
  /** The catalogue API's events, served by `/events` and `/public-search` and the vendor's mirror of them. */
  events: EventRecord[];
  feed: {
    geracao: string;
    parts: FeedPart[];
    /** Per part number and attempt (1-based, counted since `setFeed`), a change to the plain answer. */
    plan?: (parte: number, attempt: number) => FeedPlan | undefined;
    attempts: Map<number, number>;
  };
  setFeed(parts: FeedPart[], geracao?: string, plan?: CatalogueState['feed']['plan']): void;
}

declare module '../peers' {
  interface PeerState {
    catalogue: CatalogueState;
  }
}

// The vendor's server names the headers a page on another origin may read; so must any real one.
const FEED_EXPOSED = 'ETag, X-Catalogo-Partes, X-Catalogo-Geracao';

const params = (req: RecordedRequest) => new URL(req.url, 'https://peer').searchParams;
const flag = (v: unknown, absent: boolean) => (typeof v === 'boolean' ? v : absent);

function compare(a: unknown, b: unknown): number {
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  return String(a ?? '').localeCompare(String(b ?? ''));
}

/** The catalogue API's event listing: ids (repeated or single), a game, and the listing keys. */
function listEvents(events: EventRecord[], req: RecordedRequest): EventRecord[] {
  const q = params(req);
  let out = events;
  const ids = q.getAll('id');
  if (ids.length) out = out.filter((e) => ids.includes(String(e.id)));
  const gameId = q.get('game_id');
  if (gameId !== null) out = out.filter((e) => String(e.gameId ?? e.game_id ?? '') === gameId);
  const active = q.get('active');
  if (active !== null) out = out.filter((e) => flag(e.active, true) === (active === 'true'));
  const closed = q.get('closed');
  if (closed !== null) out = out.filter((e) => flag(e.closed, false) === (closed === 'true'));
  const tag = q.get('tag_slug');
  if (tag !== null) out = out.filter((e) => Array.isArray(e.tags) && e.tags.some((t: { slug?: unknown }) => t?.slug === tag));
  const within = (field: string, min: string | null, max: string | null) => {
    if (min !== null) out = out.filter((e) => typeof e[field] === 'string' && Date.parse(e[field] as string) >= Date.parse(min));
    if (max !== null) out = out.filter((e) => typeof e[field] === 'string' && Date.parse(e[field] as string) <= Date.parse(max));
  };
  within('startTime', q.get('start_time_min'), q.get('start_time_max'));
  within('startDate', q.get('start_date_min'), null);
  const order = q.get('order');
  if (order) {
    const dir = q.get('ascending') === 'false' ? -1 : 1;
    out = [...out].sort((a, b) => dir * compare(a[order], b[order]));
  }
  const offset = Number(q.get('offset') ?? 0) || 0;
  const limit = q.has('limit') ? Number(q.get('limit')) : Infinity;
  return out.slice(offset, offset + limit);
}

function search(events: EventRecord[], req: RecordedRequest): PeerAnswer {
  const q = params(req);
  const text = (q.get('q') ?? '').toLowerCase();
  const perType = Number(q.get('limit_per_type') ?? 10);
  const active = q.get('events_status') === 'active';
  const found = events.filter(
    (e) =>
      String(e.title ?? '')
        .toLowerCase()
        .includes(text) &&
      (!active || !flag(e.closed, false)),
  );
  return { body: { events: found.slice(0, perType), tags: [], profiles: [], pagination: { hasMore: found.length > perType } } };
}

function feedPart({ req, peers }: RouteContext): PeerAnswer {
  const feed = peers.state.catalogue.feed;
  const parte = Number(params(req).get('parte'));
  const part = Number.isInteger(parte) ? feed.parts[parte] : undefined;
  if (!part) return { status: 404, body: { detail: 'parte inexistente' } };
  const attempt = (feed.attempts.get(parte) ?? 0) + 1;
  feed.attempts.set(parte, attempt);
  const plan = feed.plan?.(parte, attempt) ?? {};
  if (plan.hang) return { hang: true };
  if (plan.status) return { status: plan.status, body: { detail: 'catálogo indisponível' }, delayMs: plan.delayMs };
  // A 304 carries the same headers as a 200: the client reads the part count from it.
  const headers: Record<string, string> = { 'Access-Control-Expose-Headers': FEED_EXPOSED, 'X-Catalogo-Geracao': feed.geracao };
  if (!plan.withoutPartes) headers['X-Catalogo-Partes'] = String(feed.parts.length);
  if (part.etag) headers.ETag = part.etag;
  const timing = { delayMs: plan.delayMs, bodyDelayMs: plan.bodyDelayMs };
  if (plan.notModified || (part.etag && req.headers['if-none-match'] === part.etag)) return { status: 304, headers, ...timing };
  return { body: plan.body !== undefined ? plan.body : part.eventos, headers, ...timing };
}

/** The catalogue API on its own host and under the vendor's `/gamma` mirror, and the vendor's parted feed. */
export default definePeerModule({
  setup(peers) {
    const state: CatalogueState = {
      events: [],
      feed: { geracao: '', parts: [], attempts: new Map() },
      setFeed(parts, geracao = 'g1', plan) {
        state.feed = { geracao, parts, plan, attempts: new Map() };
      },
    };
    peers.state.catalogue = state;
  },
  routes: [
    ...(['gamma', 'central'] as const).flatMap((service) => {
      const prefix = service === 'central' ? '/gamma' : '';
      return [
        {
          service,
          method: 'GET',
          path: `${prefix}/events`,
          handle: ({ req, peers }: RouteContext): PeerAnswer => ({ body: listEvents(peers.state.catalogue.events, req) }),
        },
        {
          service,
          method: 'GET',
          path: `${prefix}/public-search`,
          handle: ({ req, peers }: RouteContext): PeerAnswer => search(peers.state.catalogue.events, req),
        },
      ];
    }),
    { service: 'central', method: 'GET', path: '/gamma/catalogo', handle: feedPart },
  ],
});
