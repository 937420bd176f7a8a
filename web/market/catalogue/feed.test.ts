// The feed's two aborts run on the page's own timers: fake timers drive the
// shipped 15 s and 60 s against the peers, which keep real time.
import { afterAll, afterEach, beforeAll, beforeEach, expect, it, vi } from 'vitest';
import { startPeers, type Peers } from '@peers/peers';
import { SERVER_CHOICE_KEY } from '@app/serverChoice';

let peers: Peers;
const realSetTimeout = globalThis.setTimeout;
beforeAll(async () => {
  peers = await startPeers();
});
afterAll(() => peers.stop());
beforeEach(() => {
  peers.reset();
  localStorage.setItem(SERVER_CHOICE_KEY, JSON.stringify({ nome: 'srv1', api: peers.centralApi('srv1'), fixo: true, em: 0 }));
  vi.resetModules();
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
});
afterEach(() => vi.useRealTimers());

it.each([
  ['headers that never come abort after 15 s', { hang: true }, 'sem resposta em 15s', 15_000],
  ['a body that stops halfway aborts 60 s after the start', { bodyDelayMs: 90_000 }, 'sem resposta em 60s', 60_000],
])('%s', async (_, plan, motivo, abortAt) => {
  peers.state.catalogue.setFeed([{ eventos: [] }], 'g1', () => plan);
  const { loadCentralCatalogue } = await import('./feed');
  let outcome: unknown = null;
  void loadCentralCatalogue(
    () => {},
    () => 0,
  ).then((o) => (outcome = o));
  await peers.until(() => peers.find('central', 'GET', '/gamma/catalogo').length === 1);
  // Time for the headers to reach the page when they are sent: then only the total abort is left.
  await new Promise((r) => realSetTimeout(r, 500));
  await vi.advanceTimersByTimeAsync(abortAt - 1);
  expect(outcome).toBeNull();
  await vi.advanceTimersByTimeAsync(1);
  await peers.until(() => outcome !== null, 5_000, 'the outcome');
  expect(outcome).toEqual({ como: 'indisponivel', motivo });
});
