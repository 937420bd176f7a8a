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

afterEach(() => vi.unstubAllGlobals());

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
