import { describe, expect, it, vi } from 'vitest';
import type { OpenOrderRow } from '@ladder/math/records';
import {
  ORDERS_LEASE_KEY,
  ORDERS_LEASE_MS,
  ORDERS_NOTE_KEY,
  criarCanalDeOrdens,
  criarLeitorDeOrdens,
  newWindowId,
  type OpenOrdersMessage,
  type OrdersTransport,
  type OrdersTransportEnv,
} from './coordinator';

const ACCOUNT = '0xabc';
const order = (id: string) => ({ id }) as OpenOrderRow;

/** A clock whose timers fire only when the test moves it on. */
function fakeClock(start = 1_000_000) {
  let now = start;
  const timers = new Map<number, { at: number; run: () => void }>();
  let next = 1;
  return {
    now: () => now,
    set(run: () => void, ms: number) {
      timers.set(next, { at: now + ms, run });
      return next++;
    },
    clear(h: unknown) {
      timers.delete(h as number);
    },
    advance(ms: number) {
      const until = now + ms;
      for (;;) {
        const due = [...timers].filter(([, t]) => t.at <= until).sort((a, b) => a[1].at - b[1].at)[0];
        if (!due) break;
        timers.delete(due[0]);
        now = due[1].at;
        due[1].run();
      }
      now = until;
    },
  };
}

/**
 * Windows on one in-memory transport. Messages and the lease reach the other
 * windows only when the test delivers them, as a real channel and storage
 * event do some time after the sender's call.
 */
function windows() {
  const queue: { from: number; message: OpenOrdersMessage }[] = [];
  const ends: { listeners: Set<(m: OpenOrdersMessage) => void>; lease: OpenOrdersMessage | null }[] = [];
  const sent: OpenOrdersMessage[] = [];
  const updateLease = (e: (typeof ends)[number], m: OpenOrdersMessage) => {
    if (m.tipo === 'lendo') e.lease = m;
    else if (e.lease?.janela === m.janela) e.lease = null;
  };
  return {
    sent,
    end(): OrdersTransport {
      const me = { listeners: new Set<(m: OpenOrdersMessage) => void>(), lease: null as OpenOrdersMessage | null };
      const index = ends.push(me) - 1;
      return {
        enviar(m) {
          sent.push(m);
          updateLease(me, m);
          queue.push({ from: index, message: m });
        },
        ouvir(l) {
          me.listeners.add(l);
          return () => me.listeners.delete(l);
        },
        emAndamento: () => me.lease,
      };
    },
    async deliver() {
      for (let round = 0; round < 5; round++) {
        while (queue.length > 0) {
          const { from, message } = queue.shift()!;
          ends.forEach((e, i) => {
            if (i === from) return;
            updateLease(e, message);
            for (const l of e.listeners) l(message);
          });
        }
        await Promise.resolve();
      }
    },
  };
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

function setup(count = 2) {
  const clock = fakeClock();
  const net = windows();
  const readers = Array.from({ length: count }, (_, i) => criarLeitorDeOrdens(net.end(), `w${i}-abcdef`, clock));
  return { clock, net, readers };
}

const tipos = (net: ReturnType<typeof windows>) => net.sent.map((m) => `${m.tipo}:${m.janela}`);

describe('the window id', () => {
  it('is the start time in base 36, "-", six base-36 characters', () => {
    const id = newWindowId(1_765_000_000_123);
    expect(id).toMatch(/^[0-9a-z]+-[0-9a-z]{6}$/);
    expect(parseInt(id.split('-')[0], 36)).toBe(1_765_000_000_123);
    expect(newWindowId(5)).not.toBe(newWindowId(5));
  });
});

describe('the open-orders coordinator', () => {
  it('answers from memory and shares its own read in flight', async () => {
    const { clock, readers, net } = setup(1);
    const [a] = readers;
    const read = deferred<OpenOrderRow[]>();
    const reader = vi.fn(() => read.promise);
    const start = clock.now();
    const first = a.ler(ACCOUNT, start - 5_000, reader);
    const second = a.ler(ACCOUNT, start - 5_000, reader);
    read.resolve([order('1')]);
    expect(await first).toEqual({ ordens: [order('1')], fonte: 'propria' });
    expect(await second).toEqual({ ordens: [order('1')], fonte: 'memoria' });
    clock.advance(3_000);
    expect(await a.ler(ACCOUNT, start, reader)).toEqual({ ordens: [order('1')], fonte: 'memoria' });
    expect(reader).toHaveBeenCalledTimes(1);
    expect(tipos(net)).toEqual(['lendo:w0-abcdef', 'lida:w0-abcdef']);
    expect(net.sent[0]).toMatchObject({ conta: ACCOUNT, iniciadaEm: start, ate: start + ORDERS_LEASE_MS });
    expect(net.sent[1]).toMatchObject({ conta: ACCOUNT, iniciadaEm: start, ordens: [order('1')] });
  });

  it('reads again when asked for a list newer than its memory', async () => {
    const { clock, readers } = setup(1);
    const reader = vi.fn(async () => [order(String(clock.now()))]);
    await readers[0].ler(ACCOUNT, 0, reader);
    clock.advance(1);
    expect(await readers[0].ler(ACCOUNT, clock.now(), reader)).toMatchObject({ fonte: 'propria' });
    expect(reader).toHaveBeenCalledTimes(2);
  });

  it("waits for another window's lease and takes its list", async () => {
    const { clock, net, readers } = setup(3);
    const [a, b, c] = readers;
    const read = deferred<OpenOrderRow[]>();
    const first = a.ler(ACCOUNT, 0, () => read.promise);
    await net.deliver();
    clock.advance(800);
    const readerB = vi.fn(async () => [order('b')]);
    const waiting = b.ler(ACCOUNT, clock.now() - 9_000, readerB);
    read.resolve([order('a')]);
    await first;
    await net.deliver();
    expect(await waiting).toEqual({ ordens: [order('a')], fonte: 'outra-janela' });
    // A third window that was only listening has it in memory.
    expect(await c.ler(ACCOUNT, 0, readerB)).toEqual({ ordens: [order('a')], fonte: 'memoria' });
    expect(readerB).not.toHaveBeenCalled();
  });

  it.each([
    ['a failed read ends the wait at once', 'falhou'],
    ['a lease ending without a message ends the wait at its end', 'silence'],
  ])('%s, then the window reads for itself', async (_name, how) => {
    const { clock, net, readers } = setup(2);
    const [a, b] = readers;
    const read = deferred<OpenOrderRow[]>();
    const first = a.ler(ACCOUNT, 0, () => read.promise);
    first.catch(() => {});
    await net.deliver();
    const readerB = vi.fn(async () => [order('b')]);
    const waiting = b.ler(ACCOUNT, 0, readerB);
    await net.deliver();
    expect(readerB).not.toHaveBeenCalled();
    if (how === 'falhou') {
      const error = new Error('down');
      read.reject(error);
      await expect(first).rejects.toBe(error);
      await net.deliver();
    } else {
      clock.advance(ORDERS_LEASE_MS - 1);
      await net.deliver();
      expect(readerB).not.toHaveBeenCalled();
      clock.advance(1);
    }
    expect(await waiting).toEqual({ ordens: [order('b')], fonte: 'propria' });
    expect(readerB).toHaveBeenCalledTimes(1);
  });

  it('reads twice when the leases cross, and every window keeps the newer list', async () => {
    const { clock, net, readers } = setup(2);
    const [a, b] = readers;
    const readA = deferred<OpenOrderRow[]>();
    const first = a.ler(ACCOUNT, 0, () => readA.promise);
    clock.advance(10);
    const second = b.ler(ACCOUNT, 0, async () => [order('b')]);
    expect(await second).toMatchObject({ fonte: 'propria' });
    readA.resolve([order('a')]);
    expect(await first).toMatchObject({ fonte: 'propria' });
    await net.deliver();
    const never = vi.fn(async () => []);
    for (const w of [a, b]) expect(await w.ler(ACCOUNT, 0, never)).toEqual({ ordens: [order('b')], fonte: 'memoria' });
    expect(never).not.toHaveBeenCalled();
  });

  it("takes another account's list into memory but never answers this account with it", async () => {
    const { net, readers } = setup(2);
    const [a, b] = readers;
    await b.ler(ACCOUNT, 0, async () => [order('mine')]);
    await net.deliver();
    const read = deferred<OpenOrderRow[]>();
    const other = a.ler('0xother', 0, () => read.promise);
    await net.deliver();
    read.resolve([order('other')]);
    await other;
    await net.deliver();
    const readerB = vi.fn(async () => [order('fresh')]);
    expect(await b.ler('0xother', 0, readerB)).toEqual({ ordens: [order('other')], fonte: 'memoria' });
    expect(await b.ler(ACCOUNT, 0, readerB)).toEqual({ ordens: [order('fresh')], fonte: 'propria' });
  });

  it("does not end a wait on another account's list", async () => {
    const { clock, net, readers } = setup(3);
    const [a, b, c] = readers;
    const read = deferred<OpenOrderRow[]>();
    void a.ler(ACCOUNT, 0, () => read.promise);
    await net.deliver();
    const waiting = b.ler(ACCOUNT, 0, async () => [order('b')]);
    await c.ler('0xother', 0, async () => [order('c')]);
    await net.deliver();
    clock.advance(100);
    read.resolve([order('a')]);
    await net.deliver();
    expect(await waiting).toEqual({ ordens: [order('a')], fonte: 'outra-janela' });
  });
});

/** Local storage as the transport sees it, with every operation logged. */
function storageDouble() {
  const items = new Map<string, string>();
  const ops: string[] = [];
  return {
    items,
    ops,
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => (ops.push(`set ${k}`), void items.set(k, v)),
    removeItem: (k: string) => (ops.push(`remove ${k}`), void items.delete(k)),
  };
}

/** Two windows' transports over one storage and one channel name; the test delivers events. */
function pairOverStorage(withChannel: boolean) {
  const storage = storageDouble();
  const storageListeners: ((e: { key: string | null; newValue: string | null }) => void)[][] = [[], []];
  const channelListeners: ((e: { data: unknown }) => void)[][] = [[], []];
  const make = (me: number): OrdersTransportEnv => ({
    openChannel: () =>
      withChannel
        ? {
            postMessage: (data) => channelListeners[1 - me].forEach((l) => l({ data: structuredClone(data) })),
            addEventListener: (_t, l) => channelListeners[me].push(l),
          }
        : null,
    storage: () => ({
      getItem: storage.getItem,
      removeItem: storage.removeItem,
      setItem: (k, v) => {
        storage.setItem(k, v);
        storageListeners[1 - me].forEach((l) => l({ key: k, newValue: v }));
      },
    }),
    onStorage: (l) => storageListeners[me].push(l),
  });
  return { storage, a: criarCanalDeOrdens(make(0)), b: criarCanalDeOrdens(make(1)) };
}

const message = (tipo: OpenOrdersMessage['tipo'], janela: string, iniciadaEm: number): OpenOrdersMessage =>
  tipo === 'lendo'
    ? { tipo, conta: ACCOUNT, janela, iniciadaEm, ate: iniciadaEm + ORDERS_LEASE_MS }
    : tipo === 'lida'
      ? { tipo, conta: ACCOUNT, janela, iniciadaEm, ordens: [] }
      : { tipo, conta: ACCOUNT, janela, iniciadaEm };

describe('the open-orders transport', () => {
  it.each([
    ['lida', 'A', null],
    ['falhou', 'A', null],
    ['lida', 'B', 'A'],
    ['falhou', 'B', 'A'],
  ] as const)('a "%s" of window %s leaves the lease of %s', (tipo, janela, left) => {
    const { storage, a } = pairOverStorage(true);
    a.enviar(message('lendo', 'A', 10));
    expect(a.emAndamento()).toEqual(message('lendo', 'A', 10));
    a.enviar(message(tipo, janela, 10));
    expect(a.emAndamento()?.janela ?? null).toBe(left);
    expect(storage.items.has(ORDERS_NOTE_KEY)).toBe(false);
  });

  it('writes every message as a note and removes it at once', () => {
    const { storage, a } = pairOverStorage(false);
    a.enviar(message('lendo', 'A', 10));
    a.enviar(message('lida', 'A', 10));
    expect(storage.ops).toEqual([
      `set ${ORDERS_LEASE_KEY}`,
      `set ${ORDERS_NOTE_KEY}`,
      `remove ${ORDERS_NOTE_KEY}`,
      `remove ${ORDERS_LEASE_KEY}`,
      `set ${ORDERS_NOTE_KEY}`,
      `remove ${ORDERS_NOTE_KEY}`,
    ]);
  });

  it.each([
    ['by channel and storage event', true],
    ['by storage event alone', false],
  ])('hands on each message of another window once, %s', (_name, withChannel) => {
    const { a, b } = pairOverStorage(withChannel);
    const heardB = vi.fn();
    const heardA = vi.fn();
    b.ouvir(heardB);
    a.ouvir(heardA);
    a.enviar(message('lendo', 'A', 10));
    a.enviar(message('lendo', 'A', 10));
    a.enviar(message('lida', 'A', 10));
    expect(heardB.mock.calls.map(([m]) => m.tipo)).toEqual(['lendo', 'lida']);
    expect(heardA).not.toHaveBeenCalled();
  });

  it('forgets the identities it has seen once they pass 200', () => {
    const { a, b } = pairOverStorage(true);
    const heard = vi.fn();
    b.ouvir(heard);
    for (let i = 0; i <= 200; i++) a.enviar(message('falhou', 'A', i));
    expect(heard).toHaveBeenCalledTimes(201);
    a.enviar(message('falhou', 'A', 200));
    expect(heard).toHaveBeenCalledTimes(201);
    a.enviar(message('falhou', 'A', 0));
    expect(heard).toHaveBeenCalledTimes(202);
  });

  it('ignores what is not a message, an unreadable lease and failing storage', () => {
    const storage = storageDouble();
    let onStorage: (e: { key: string | null; newValue: string | null }) => void = () => {};
    const t = criarCanalDeOrdens({
      openChannel: () => {
        throw new Error('no channels');
      },
      storage: () => storage,
      onStorage: (l) => (onStorage = l),
    });
    const heard = vi.fn();
    t.ouvir(heard);
    for (const text of ['nope', '42', '{"conta":"x"}', 'null']) onStorage({ key: ORDERS_NOTE_KEY, newValue: text });
    onStorage({ key: 'other', newValue: JSON.stringify(message('lida', 'B', 1)) });
    expect(heard).not.toHaveBeenCalled();
    storage.items.set(ORDERS_LEASE_KEY, '{broken');
    expect(t.emAndamento()).toBeNull();
    storage.items.set(ORDERS_LEASE_KEY, JSON.stringify({ ...message('lendo', 'B', 1), ate: 'later' }));
    expect(t.emAndamento()).toBeNull();
    storage.setItem = () => {
      throw new DOMException('full', 'QuotaExceededError');
    };
    expect(() => t.enviar(message('lendo', 'A', 2))).not.toThrow();
  });
});
