import { definePeerModule } from '../registry';

export interface HealthState {
  summary: unknown;
  geoblock: unknown;
}

declare module '../peers' {
  interface PeerState {
    health: HealthState;
  }
}

/** The exchange's clock, its status page and the region check of its web site. */
export default definePeerModule({
  setup(peers) {
    peers.state.health = {
      summary: {
        page: { name: 'Polymarket', url: 'https://status.polymarket.com', status: 'UP' },
        activeIncidents: [],
        activeMaintenances: [],
      },
      geoblock: { blocked: false, ip: '127.0.0.1', country: 'BR', region: 'SP' },
    };
  },
  routes: [
    { service: 'clob', method: 'GET', path: '/time', handle: () => ({ body: String(Math.floor(Date.now() / 1000)) }) },
    { service: 'status', method: 'GET', path: '/summary.json', handle: ({ peers }) => ({ body: peers.state.health.summary }) },
    { service: 'site', method: 'GET', path: '/api/geoblock', handle: ({ peers }) => ({ body: peers.state.health.geoblock }) },
  ],
});
