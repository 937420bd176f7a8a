import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startPeers, type Peers } from '@peers/peers';
import { diagData, loadAgainstPeers } from '@peers/clientModules';

let peers: Peers;
beforeAll(async () => {
  peers = await startPeers();
});
afterAll(() => peers.stop());

async function load() {
  return loadAgainstPeers(peers, async () => ({
    ...(await import('@app/serverAssignment')),
    ...(await import('@app/serverChoice')),
    diag: await import('@app/diag'),
  }));
}

const reason = () => JSON.parse(localStorage.getItem('velatrix_servidor_motivo')!).texto as string;
const stored = () => localStorage.getItem('velatrix_servidor');
const previous = () => ({ nome: 'velho', api: peers.centralApi('velho'), fixo: true, em: 1 });

beforeEach(() => {
  localStorage.clear();
  peers.reset();
  peers.state.central.assignment = { nome: 'srv1', fixo: true, server: 'srv1' };
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllEnvs();
});

describe('assignServer against the distributor', () => {
  it.each([
    { name: 'fixed assignment', fixo: true, probes: [], reasonText: 'srv1: distribuidor', tentativas: 1 },
    { name: 'diversion', fixo: false, probes: [], reasonText: 'srv1: desvio do distribuidor', tentativas: 1 },
    {
      name: 'probe 500 then 200',
      fixo: 1,
      probes: [{ status: 500 }],
      reasonText: 'srv1: distribuidor, 2ª tentativa',
      tentativas: 2,
    },
  ])('$name adopts the probed server', async ({ fixo, probes, reasonText, tentativas }) => {
    peers.state.central.assignment = { nome: 'srv1', fixo, server: 'srv1' };
    if (probes.length) peers.queue('central', 'GET', '/auth/time', ...probes);
    const m = await load();
    const choice = await m.assignServer('0xAbC');
    expect(choice).toMatchObject({ nome: 'srv1', api: peers.centralApi('srv1'), fixo: Boolean(fixo) });
    expect(JSON.parse(stored()!)).toEqual(choice);
    expect(reason()).toBe(reasonText);
    expect(diagData(m.diag.buildDiagnosticsDump(), 'servidor.escolhido')).toEqual([
      { nome: 'srv1', fixo: Boolean(fixo), tentativas, ms: expect.any(Number) },
    ]);
    const ask = peers.find('central', 'GET', '/servidor/atribuir');
    expect(ask).toHaveLength(1);
    expect(ask[0]).toMatchObject({ server: '', query: { wallet: '0xAbC' } });
    expect(peers.find('central', 'GET', '/auth/time').map((r) => r.server)).toEqual(Array(tentativas).fill('srv1'));
    expect(m.currentApiBase()).toBe(peers.centralApi('srv1'));
    expect(m.currentServerName()).toBe('srv1');
  });

  it.each([
    ['http://', () => 'http://127.0.0.1/api'],
    ['a closing "/api/"', () => `${peers.centralApi('x')}/`],
    ['no api at all', () => undefined as unknown],
  ])('an answer with %s means no distributor: the stored choice is removed', async (_, api) => {
    localStorage.setItem('velatrix_servidor', JSON.stringify(previous()));
    peers.state.central.assignment = { nome: 'srv1', fixo: true, api: api() ?? null };
    const m = await load();
    expect(await m.assignServer('0x1')).toBeNull();
    expect(stored()).toBeNull();
    expect(reason()).toBe('central: sem distribuidor');
    expect(diagData(m.diag.buildDiagnosticsDump(), 'servidor.escolhido')).toEqual([
      { nome: 'central', motivo: 'sem distribuidor', ms: expect.any(Number) },
    ]);
    expect(m.currentApiBase()).toBe(peers.centralApi());
  });

  it('a probe failing twice removes the choice and names the second detail', async () => {
    localStorage.setItem('velatrix_servidor', JSON.stringify(previous()));
    peers.queue('central', 'GET', '/auth/time', { status: 503 }, { status: 502 });
    const m = await load();
    expect(await m.assignServer('0x1')).toBeNull();
    expect(stored()).toBeNull();
    expect(reason()).toBe('central: srv1 não respondeu (HTTP 502)');
    expect(diagData(m.diag.buildDiagnosticsDump(), 'servidor.escolhido')).toEqual([
      { nome: 'central', motivo: 'srv1 não respondeu (HTTP 502)', ms: expect.any(Number) },
    ]);
  });

  it.each([
    ['a bad status', { status: 503, body: 'x' }, 'distribuidor 503'],
    ['bad JSON', { body: '{nope' }, expect.stringMatching(/JSON/)],
  ])('with %s the last known server stays in force', async (_, answer, message) => {
    const old = previous();
    localStorage.setItem('velatrix_servidor', JSON.stringify(old));
    peers.queue('central', 'GET', '/servidor/atribuir', answer);
    const m = await load();
    expect(await m.assignServer('0x1')).toEqual(old);
    expect(JSON.parse(stored()!)).toEqual(old);
    const [entry] = diagData(m.diag.buildDiagnosticsDump(), 'servidor.escolhido') as { nome: string; motivo: string }[];
    expect(Object.keys(entry)).toEqual(['nome', 'motivo']);
    expect(entry.nome).toBe('velho');
    expect(entry.motivo).toEqual(
      typeof message === 'string' ? `sem resposta: ${message}` : expect.stringMatching(/^sem resposta: /),
    );
    expect(reason()).toMatch(/^velho: distribuidor sem resposta \(.+\), ficou o último conhecido$/);
  });

  it('a distributor that does not answer in 5 s leaves the default server named', async () => {
    peers.queue('central', 'GET', '/servidor/atribuir', { hang: true });
    const m = await load();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const result = m.assignServer('0x1');
    await peers.until(() => peers.find('central', 'GET', '/servidor/atribuir').length === 1);
    await vi.advanceTimersByTimeAsync(4_999);
    expect(localStorage.getItem('velatrix_servidor_motivo')).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(await result).toBeNull();
    expect(reason()).toBe('central: distribuidor sem resposta (sem resposta em 5s), ficou o último conhecido');
  });

  it('without a wallet only the legacy key goes', async () => {
    localStorage.setItem('velatrix_servidor_pref', 'x');
    localStorage.setItem('velatrix_servidor', JSON.stringify(previous()));
    const m = await load();
    expect(await m.assignServer('')).toEqual(previous());
    expect(localStorage.getItem('velatrix_servidor_pref')).toBeNull();
    expect(localStorage.getItem('velatrix_servidor_motivo')).toBeNull();
    expect(peers.requests).toHaveLength(0);
  });
});

describe('probeServer', () => {
  it('times out at 3 s and then at 6 s, with no pause between', async () => {
    peers.silence('central');
    const m = await load();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const probe = m.probeServer(peers.centralApi('srv1'));
    await peers.until(() => peers.find('central', 'GET', '/auth/time').length === 1);
    await vi.advanceTimersByTimeAsync(2_999);
    expect(peers.find('central', 'GET', '/auth/time')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await peers.until(() => peers.find('central', 'GET', '/auth/time').length === 2);
    await vi.advanceTimersByTimeAsync(5_999);
    let settled = false;
    void probe.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await probe).toEqual({ ok: false, detalhe: 'sem resposta em 6s' });
  });

  it('a network failure is "erro de rede"', async () => {
    const m = await load();
    expect(await m.probeServer('https://127.0.0.1:1/api')).toEqual({ ok: false, detalhe: 'erro de rede' });
  });
});
