import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// Fresh module graphs (and the EVM library) load slowly on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

vi.mock('@app/diag', async (original) => ({ ...(await original<typeof import('@app/diag')>()), logDiag: vi.fn() }));

type Clock = typeof import('./clock');
let clock: Clock;
let logDiag: ReturnType<typeof vi.fn>;
const NOW_MS = Date.UTC(2026, 11, 16, 9, 0, 0, 400);
const NOW_S = Math.floor(NOW_MS / 1000);

function answer(body: string, status = 200) {
  const fetchMock = vi.fn(async () => new Response(body, { status }));
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

beforeEach(async () => {
  vi.resetModules();
  vi.useFakeTimers({ now: NOW_MS, toFake: ['Date'] });
  clock = await import('./clock');
  logDiag = (await import('@app/diag')).logDiag as unknown as ReturnType<typeof vi.fn>;
  logDiag.mockClear();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('syncClock', () => {
  it.each([
    ['in step', 0, false],
    ['59 s ahead', 59, false],
    ['60 s ahead', 60, true],
    ['60 s behind', -60, true],
    ['75 s behind', -75, true],
    ['a day ahead', 86_400, true],
  ])('exchange %s sets the offset (warning: %s)', async (_case, delta, warns) => {
    answer(`"${NOW_S + delta}"`);
    await clock.syncClock();
    expect(clock.clockOffset()).toBe(delta);
    expect(clock.serverNow()).toBe(NOW_S + delta);
    const warned = logDiag.mock.calls.some(([tag]) => tag === 'relogio.fora.de.hora');
    expect(warned).toBe(warns);
    if (warns)
      expect(logDiag).toHaveBeenCalledWith('relogio.fora.de.hora', { desvioSeg: delta, meu: NOW_S, deles: NOW_S + delta });
  });

  it.each([
    ['zero', '0', 200],
    ['negative', '-5', 200],
    ['text', 'soon', 200],
    ['empty', '', 200],
    ['before 2020', '1000000', 200],
    ['an error page with a number', String(NOW_S + 3600), 500],
    ['a 404 with a number', '404', 404],
  ])('leaves the offset unset for a %s answer', async (_case, body, status) => {
    answer(body, status);
    await clock.syncClock();
    expect(clock.clockOffset()).toBeNull();
    expect(clock.serverNow()).toBeUndefined();
    expect(logDiag).toHaveBeenCalledWith('relogio.recusado', expect.objectContaining({ status }));
  });

  it('leaves the offset unset on a network failure, and a later call tries again', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => Promise.reject(new TypeError('fetch failed'))),
    );
    await clock.syncClock();
    expect(clock.clockOffset()).toBeNull();
    answer(String(NOW_S - 75));
    await clock.syncClock();
    expect(clock.clockOffset()).toBe(-75);
  });

  it('asks only once when the offset is set', async () => {
    const f = answer(String(NOW_S + 2));
    await clock.syncClock();
    await clock.syncClock();
    expect(f).toHaveBeenCalledTimes(1);
  });
});
