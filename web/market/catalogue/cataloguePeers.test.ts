// The test peers' catalogue API answers the listing keys the markets page
// sends, on the exchange's host and under the vendor's mirror alike.
import { afterAll, beforeAll, expect, it } from 'vitest';
import { startPeers, type Peers } from '@peers/peers';

let peers: Peers;
beforeAll(async () => {
  peers = await startPeers();
  const sports = [{ slug: 'sports', label: 'Sports' }];
  peers.state.catalogue.events = [
    { id: 1, tags: sports, startTime: '2026-03-07T12:00:00Z', startDate: '2026-03-01T00:00:00Z', volume: 5, gameId: 'G' },
    { id: 2, tags: sports, startTime: '2026-03-07T10:00:00Z', startDate: '2026-03-02T00:00:00Z', volume: 50, game_id: 'G' },
    { id: 3, tags: sports, startTime: '2026-03-07T11:00:00Z', startDate: '2026-03-03T00:00:00Z', volume: 7, closed: true },
    { id: 4, tags: [{ slug: 'politics' }], startTime: '2026-03-07T11:30:00Z', volume: 9, active: false },
    {
      id: 5,
      tags: sports,
      startTime: '2026-03-08T11:00:00Z',
      startDate: '2026-03-04T00:00:00Z',
      volume: 1,
      title: 'Flamengo x Santos',
    },
  ];
});
afterAll(() => peers.stop());

const ids = async (url: string) => {
  const body = (await (await fetch(url)).json()) as { id: number }[] | { events: { id: number }[] };
  return (Array.isArray(body) ? body : body.events).map((e) => e.id);
};

it.each([
  ['/events?id=3', [3]],
  ['/events?id=3&id=1&id=9', [1, 3]],
  ['/events?limit=100&game_id=G', [1, 2]],
  ['/events?active=true&closed=false&limit=100', [1, 2, 5]],
  ['/events?active=true&closed=false&limit=2&offset=1&tag_slug=sports&order=startTime&ascending=true', [1, 5]],
  [
    '/events?tag_slug=sports&order=startTime&ascending=true&start_time_min=2026-03-07T10%3A30%3A00.000Z&start_time_max=2026-03-07T23%3A00%3A00.000Z',
    [3, 1],
  ],
  ['/events?tag_slug=sports&order=startDate&ascending=true&start_date_min=2026-03-02T00%3A00%3A00.000Z', [2, 3, 5]],
  ['/events?limit=2&order=volume&ascending=false', [2, 4]],
  ['/public-search?q=SANTOS&limit_per_type=10&events_status=active', [5]],
])('%s', async (path, want) => {
  expect(await ids(peers.url('gamma') + path)).toEqual(want);
  expect(await ids(peers.centralApi('srv1') + '/gamma' + path)).toEqual(want);
});
