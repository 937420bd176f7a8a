/**
 * Open orders read once and shared among the application's windows. A window
 * that starts a read announces it with a lease ("lendo"); the others wait for
 * its list ("lida") instead of asking the exchange themselves, and every
 * window keeps the last finished list in memory. The lease is advisory: two
 * windows whose announcements cross both read, and the newer list wins.
 *
 * Windows meet only through a broadcast channel and local storage; where the
 * platform has no channel, the storage event alone carries the messages.
 */
import type { OpenOrderRow } from '@ladder/math/records';
import type { LadderClock } from '@ladder/state/timers';

export const ORDERS_LEASE_MS = 15_000;
export const ORDERS_CHANNEL = 'velatrix_ordens_da_conta';
export const ORDERS_LEASE_KEY = 'velatrix_ordens_lendo';
export const ORDERS_NOTE_KEY = 'velatrix_ordens_recado';
/** The remembered message identities are forgotten past this many. */
const SEEN_LIMIT = 200;

export interface OpenOrdersMessage {
  tipo: 'lendo' | 'lida' | 'falhou';
  /** The funder address in lower case. */
  conta: string;
  janela: string;
  iniciadaEm: number;
  /** "lendo" only: the lease's end. */
  ate?: number;
  /** "lida" only. */
  ordens?: OpenOrderRow[];
}

export type OrdersSource = 'memoria' | 'outra-janela' | 'propria';

export interface OrdersRead {
  ordens: OpenOrderRow[];
  fonte: OrdersSource;
}

export interface OrdersTransport {
  enviar(message: OpenOrdersMessage): void;
  /** Messages of other windows; returns the unsubscribe. */
  ouvir(listener: (message: OpenOrdersMessage) => void): () => void;
  /** The current lease; null when absent or unreadable. */
  emAndamento(): OpenOrdersMessage | null;
}

export interface OrdersReader {
  ler(conta: string, desde: number, reader: () => Promise<OpenOrderRow[]>): Promise<OrdersRead>;
}

interface ChannelLike {
  postMessage(data: unknown): void;
  addEventListener(type: 'message', listener: (e: { data: unknown }) => void): void;
}

/** What the transport reaches; tests hand in doubles. */
export interface OrdersTransportEnv {
  /** Null when the platform has no broadcast channel. */
  openChannel(name: string): ChannelLike | null;
  storage(): Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;
  onStorage(listener: (e: { key: string | null; newValue: string | null }) => void): void;
}

function platformEnv(): OrdersTransportEnv {
  return {
    openChannel: (name) => (typeof BroadcastChannel === 'function' ? new BroadcastChannel(name) : null),
    storage: () => window.localStorage,
    onStorage: (listener) => window.addEventListener('storage', listener),
  };
}

const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object';

const identityOf = (m: OpenOrdersMessage) => `${m.tipo}|${m.janela}|${m.iniciadaEm}`;

function parse(text: string | null): unknown {
  if (text == null) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

export function criarCanalDeOrdens(env: OrdersTransportEnv = platformEnv()): OrdersTransport {
  const listeners = new Set<(m: OpenOrdersMessage) => void>();
  const seen = new Set<string>();
  let channel: ChannelLike | null = null;
  try {
    channel = env.openChannel(ORDERS_CHANNEL);
  } catch {
    channel = null;
  }

  function receive(data: unknown) {
    if (!isObject(data) || !('tipo' in data)) return;
    const message = data as unknown as OpenOrdersMessage;
    const id = identityOf(message);
    if (seen.has(id)) return;
    if (seen.size >= SEEN_LIMIT) seen.clear();
    seen.add(id);
    for (const l of [...listeners]) l(message);
  }

  channel?.addEventListener('message', (e) => receive(e.data));
  try {
    env.onStorage((e) => {
      if (e.key === ORDERS_NOTE_KEY && e.newValue) receive(parse(e.newValue));
    });
  } catch {
    // No storage events: the channel alone carries the messages.
  }

  return {
    enviar(message) {
      try {
        channel?.postMessage(message);
      } catch {
        // The storage note below still reaches the other windows.
      }
      try {
        const s = env.storage();
        const text = JSON.stringify(message);
        if (message.tipo === 'lendo') s.setItem(ORDERS_LEASE_KEY, text);
        else {
          const lease = parse(s.getItem(ORDERS_LEASE_KEY));
          if (isObject(lease) && lease.janela === message.janela) s.removeItem(ORDERS_LEASE_KEY);
        }
        s.setItem(ORDERS_NOTE_KEY, text);
        s.removeItem(ORDERS_NOTE_KEY);
      } catch {
        // Quota or no storage: the channel alone carries the message.
      }
    },
    ouvir(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    emAndamento() {
      let lease: unknown;
      try {
        lease = parse(env.storage().getItem(ORDERS_LEASE_KEY));
      } catch {
        return null;
      }
      if (!isObject(lease) || lease.tipo !== 'lendo') return null;
      const { conta, janela, iniciadaEm, ate } = lease;
      if (typeof conta !== 'string' || typeof janela !== 'string') return null;
      if (typeof iniciadaEm !== 'number' || typeof ate !== 'number') return null;
      return { tipo: 'lendo', conta, janela, iniciadaEm, ate };
    },
  };
}

interface Memory {
  conta: string;
  iniciadaEm: number;
  ordens: OpenOrderRow[];
}

interface InFlight {
  conta: string;
  iniciadaEm: number;
  result: Promise<OpenOrderRow[]>;
}

export function criarLeitorDeOrdens(
  transport: OrdersTransport,
  windowId: string,
  clock: Pick<LadderClock, 'now' | 'set' | 'clear'>,
): OrdersReader {
  let memory: Memory | null = null;
  let inFlight: InFlight | null = null;
  const waiters = new Set<(m: OpenOrdersMessage) => void>();

  transport.ouvir((m) => {
    if (m.janela === windowId) return;
    if (m.tipo === 'lida' && typeof m.conta === 'string' && Array.isArray(m.ordens) && typeof m.iniciadaEm === 'number') {
      if (!memory || memory.conta !== m.conta || memory.iniciadaEm < m.iniciadaEm) {
        memory = { conta: m.conta, iniciadaEm: m.iniciadaEm, ordens: m.ordens };
      }
    }
    for (const w of [...waiters]) w(m);
  });

  /** Waits for the lease holder's list until the lease ends; null when it fails or ends without one. */
  function waitFor(lease: OpenOrdersMessage): Promise<OpenOrderRow[] | null> {
    return new Promise((resolve) => {
      const done = (result: OpenOrderRow[] | null) => {
        waiters.delete(onMessage);
        clock.clear(timer);
        resolve(result);
      };
      const onMessage = (m: OpenOrdersMessage) => {
        if (m.conta !== lease.conta) return;
        if (m.tipo === 'lida' && m.iniciadaEm >= lease.iniciadaEm && Array.isArray(m.ordens)) done(m.ordens);
        else if (m.tipo === 'falhou' && m.iniciadaEm === lease.iniciadaEm) done(null);
      };
      waiters.add(onMessage);
      const timer = clock.set(() => done(null), Math.max(0, (lease.ate ?? 0) - clock.now()));
    });
  }

  async function ownRead(conta: string, reader: () => Promise<OpenOrderRow[]>): Promise<OrdersRead> {
    const iniciadaEm = clock.now();
    transport.enviar({ tipo: 'lendo', conta, janela: windowId, iniciadaEm, ate: iniciadaEm + ORDERS_LEASE_MS });
    const result = (async () => reader())();
    const mine: InFlight = { conta, iniciadaEm, result };
    inFlight = mine;
    try {
      const ordens = await result;
      if (!(memory && memory.conta === conta && memory.iniciadaEm > iniciadaEm)) memory = { conta, iniciadaEm, ordens };
      transport.enviar({ tipo: 'lida', conta, janela: windowId, iniciadaEm, ordens });
      return { ordens, fonte: 'propria' };
    } catch (e) {
      transport.enviar({ tipo: 'falhou', conta, janela: windowId, iniciadaEm });
      throw e;
    } finally {
      if (inFlight === mine) inFlight = null;
    }
  }

  return {
    async ler(conta, desde, reader) {
      if (memory && memory.conta === conta && memory.iniciadaEm >= desde) return { ordens: memory.ordens, fonte: 'memoria' };
      const flying = inFlight;
      if (flying && flying.conta === conta && flying.iniciadaEm >= desde) {
        return { ordens: await flying.result, fonte: 'memoria' };
      }
      const lease = transport.emAndamento();
      if (
        lease &&
        lease.janela !== windowId &&
        lease.conta === conta &&
        lease.iniciadaEm >= desde &&
        (lease.ate ?? 0) > clock.now()
      ) {
        const ordens = await waitFor(lease);
        if (ordens) return { ordens, fonte: 'outra-janela' };
      }
      return ownRead(conta, reader);
    },
  };
}

function randomBase36(n: number): string {
  const bytes = new Uint8Array(n);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => (b % 36).toString(36)).join('');
}

/** The window's start time in base 36, "-", six random base-36 characters. */
export function newWindowId(startedAt: number = Date.now()): string {
  return `${startedAt.toString(36)}-${randomBase36(6)}`;
}

const windowStartedAt = Date.now();
let windowReader: OrdersReader | null = null;

/** The window's single coordinator, made on first use. */
export function leitorDeOrdens(): OrdersReader {
  windowReader ??= criarLeitorDeOrdens(criarCanalDeOrdens(), newWindowId(windowStartedAt), {
    now: () => Date.now(),
    set: (run, ms) => setTimeout(run, ms),
    clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
  });
  return windowReader;
}
