// The markets page's event list against the test peers: the feed first, and
// when it is only "parcial" the 24 listing queries exactly as the peers record them.
import { afterAll, beforeAll, beforeEach, expect, it, vi } from 'vitest';
import { startPeers, type Peers } from '@peers/peers';
import { loadAgainstPeers } from '@peers/clientModules';

let peers: Peers;
beforeAll(async () => {
  peers = await startPeers();
});
afterAll(() => peers.stop());
beforeEach(() => {
  peers.reset();
  localStorage.clear();
});

// 14:37:42 in New York (the test zone).
const NOW = Date.UTC(2026, 2, 7, 19, 37, 42);

async function run(failPart: boolean) {
  const m = await loadAgainstPeers(peers, async () => ({
    list: await import('./eventList'),
    catalogue: await import('../catalogue'),
  }));
  peers.state.catalogue.setFeed(
    [{ eventos: [{ id: 'f1', volume: 1 }] }, { eventos: [{ id: 'f2', volume: 2 }] }],
    'g1',
    (parte) => (failPart && parte === 1 ? { status: 503 } : undefined),
  );
  peers.state.catalogue.events = [{ id: 'q1', live: true, volume: 0, tags: [{ slug: 'sports' }] }];
  const published: string[][] = [];
  const loader = new m.list.EventListLoader({
    loadFeed: (onPart) =>
      m.catalogue.loadCentralCatalogue(
        (events) => onPart(events),
        () => NOW,
      ),
    gammaGet: m.catalogue.gammaGet,
    now: () => NOW,
    nextFrame: (f) => {
      const h = setTimeout(f, 0);
      return () => clearTimeout(h);
    },
    publish: (events) => published.push(events.map((e) => String(e.id))),
    setFlags: () => undefined,
    clear: () => undefined,
  });
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  await loader.load();
  const recorded = peers
    .find('gamma', 'GET', '/events')
    .map((r) => new URL(r.url, 'https://x').pathname + new URL(r.url, 'https://x').search);
  return { recorded, expected: m.list.listingQueries(NOW), published };
}

it('with the feed "parcial" all 24 listing queries run as the table gives them', async () => {
  const { recorded, expected, published } = await run(true);
  expect([...recorded].sort()).toEqual([...expected].sort());
  expect(published.at(-1)).toEqual(['q1', 'f1']);
});

it('with the feed "completo" none runs', async () => {
  const { recorded, published } = await run(false);
  expect(recorded).toEqual([]);
  expect(published.at(-1)).toEqual(['f2', 'f1']);
});
