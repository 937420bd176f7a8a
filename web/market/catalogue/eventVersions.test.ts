// A ladder opened from the catalogue loads its event's markets; their records
// name the exchange version that the exchange's own market record does not.
import { afterAll, beforeAll, expect, it } from 'vitest';
import { startPeers, type Peers } from '@peers/peers';
import { loadAgainstPeers } from '@peers/clientModules';

const V2_COND = `0x${'a2'.repeat(32)}`;
const V1_COND = `0x${'a1'.repeat(32)}`;

let peers: Peers;
beforeAll(async () => {
  peers = await startPeers();
  peers.state.catalogue.events = [
    {
      id: 71,
      title: 'Cayirova x Bursaspor',
      markets: [
        {
          id: 'm2',
          question: 'Cayirova?',
          outcomes: '["Yes","No"]',
          outcomePrices: '["0.4","0.6"]',
          positionIds: '["201","202"]',
          version: 'v2',
          conditionId: V2_COND,
        },
        {
          id: 'm1',
          question: 'Bursaspor?',
          outcomes: '["Yes","No"]',
          outcomePrices: '["0.5","0.5"]',
          clobTokenIds: '["101","102"]',
          conditionId: V1_COND,
        },
      ],
    },
  ];
});
afterAll(() => peers.stop());

it("tells signing each market's catalogue version for its tokens, and nothing for a market without one", async () => {
  const m = await loadAgainstPeers(peers, async () => ({
    catalogue: await import('@market/catalogue'),
    hints: await import('@account/marketVersionHints'),
  }));
  await m.catalogue.loadEventMarkets(71);
  expect(['201', '202', '101', '102'].map((t) => m.hints.hintedVersion(t))).toEqual(['v2', 'v2', null, null]);
});
