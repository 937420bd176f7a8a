import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeVault } from './testing/fakeVault';

vi.setConfig({ testTimeout: 30_000 });

const KEY = `0x${'5c'.repeat(32)}`;

vi.mock('./authHeaders', async (original) => ({
  ...(await original<typeof import('./authHeaders')>()),
  l1Headers: vi.fn(async () => {
    throw new Error(
      `signing failed for 0x${'5c'.repeat(32)} with a message long enough to be cut somewhere after the first one hundred and twenty characters of the text, which it is`,
    );
  }),
}));

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

/** A fetch that never answers: it ends only when its signal aborts, as a real one does. */
const silentFetch = vi.fn(
  (_url: string, init?: RequestInit) =>
    new Promise<Response>((_resolve, reject) => {
      init?.signal?.addEventListener('abort', () => reject(init.signal!.reason as Error));
    }),
);

describe('createOrDeriveL2 notes', () => {
  it('notes a signing failure scrubbed of the key and cut to 120 characters, arming nothing', async () => {
    const vault = installFakeVault({ signingKey: KEY });
    const fetchMock = vi.fn(async (_url: string) => new Response(String(Math.floor(Date.now() / 1000))));
    vi.stubGlobal('fetch', fetchMock);
    const { createOrDeriveL2 } = await import('./credentials');
    const err = (await createOrDeriveL2('direct').catch((e: Error) => e)) as Error;
    expect(err.message).toMatch(/^Derivação da L2 não retornou credenciais \(direta: signing failed for … with a message/);
    expect(err.message).not.toContain('5c5c5c');
    const note = /\(direta: (.*)\)$/.exec(err.message)![1];
    expect(note.length).toBe(120);
    expect(vault.l2Creds).toBeNull();
    expect(fetchMock.mock.calls.map(([u]) => new URL(String(u)).pathname)).toEqual(['/time']);
  });
});

describe('createOrDeriveL2 against a silent exchange', () => {
  it("fails after 10 s with the derivation's failure text, its note naming the clock, arming nothing", async () => {
    vi.useFakeTimers();
    const vault = installFakeVault({ signingKey: KEY });
    vi.stubGlobal('fetch', silentFetch);
    const { createOrDeriveL2 } = await import('./credentials');
    const seen = { err: null as Error | null };
    const done = createOrDeriveL2('direct').catch((e: Error) => (seen.err = e));
    await vi.advanceTimersByTimeAsync(9_999);
    expect(seen.err).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(seen.err?.message).toBe('Derivação da L2 não retornou credenciais (direta: GET /time sem resposta válida)');
    expect(vault.l2Creds).toBeNull();
  });
});
