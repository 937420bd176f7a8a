import { definePeerModule } from '../registry';

export interface CentralState {
  /** The distributor's answer; `api` undefined means "this peer's server `server`". */
  assignment: { nome: unknown; api?: unknown; fixo: unknown; server?: string };
  /** The data route central announces. */
  dados: unknown;
}

declare module '../peers' {
  interface PeerState {
    central: CentralState;
  }
}

/** The vendor's server: assignment, liveness and the data route. */
export default definePeerModule({
  setup(peers) {
    peers.state.central = { assignment: { nome: 'srv1', fixo: true, server: 'srv1' }, dados: 'direto' };
  },
  routes: [
    {
      service: 'central',
      method: 'GET',
      path: '/servidor/atribuir',
      handle: ({ req, peers }) => {
        const a = peers.state.central.assignment;
        // The assigned server lives under a path prefix of this same peer, on the host the client used.
        const api = a.api !== undefined ? a.api : `https://${req.headers.host}/${a.server ?? 'srv1'}/api`;
        return { body: { nome: a.nome, api, fixo: a.fixo } };
      },
    },
    {
      service: 'central',
      method: 'GET',
      path: '/auth/time',
      handle: () => ({ body: { time: Math.floor(Date.now() / 1000) } }),
    },
    {
      service: 'central',
      method: 'GET',
      path: '/servidor/dados',
      handle: ({ peers }) => ({ body: { dados: peers.state.central.dados } }),
    },
  ],
});
