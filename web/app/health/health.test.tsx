import { act, render, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TEXTS_EN, TEXTS_PT } from '@app/texts';
import { diagData } from '@peers/clientModules';

// Each test loads the module afresh: the polls and their flags are per window life.
async function load() {
  vi.resetModules();
  return {
    ...(await import('./index')),
    ...(await import('./latency')),
    ...(await import('./exchangeStatus')),
    ...(await import('./region')),
    diag: await import('@app/diag'),
  };
}

type Answer = { status?: number; body?: unknown; hang?: boolean };

/** A scripted network at the fetch boundary: answers by path, each call recorded. */
function scriptFetch(answers: Record<string, Answer | (() => Answer)>) {
  const calls: string[] = [];
  vi.stubGlobal('fetch', (url: string, init: RequestInit) => {
    const path = new URL(url).pathname;
    calls.push(path);
    const a = typeof answers[path] === 'function' ? answers[path]() : (answers[path] ?? { status: 404 });
    if (a.hang)
      return new Promise((_, reject) =>
        init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))),
      );
    const text = typeof a.body === 'string' ? a.body : JSON.stringify(a.body ?? {});
    return Promise.resolve(new Response(text, { status: a.status ?? 200 }));
  });
  return calls;
}

const flush = () => act(async () => vi.advanceTimersByTimeAsync(0));

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ now: new Date('2026-12-01T12:00:00Z') });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('exchange state from the status page', () => {
  const inc = (impact: string, name = 'Delays') => ({ impact, name });
  it.each([
    [
      'NONE with a minor incident',
      { page: { status: 'NONE' }, activeIncidents: [inc('minor', 'API lag')] },
      'instavel',
      'API lag',
    ],
    [
      'major outage in any case, over any status',
      { page: { status: 'UP' }, activeIncidents: [inc('minor'), inc('majorOutage', 'Down')] },
      'fora',
      'Down',
    ],
    ['HASISSUES alone', { page: { status: 'hasIssues' }, activeIncidents: [] }, 'instavel', ''],
    ['UNDERMAINTENANCE alone', { page: { status: 'UNDERMAINTENANCE' } }, 'instavel', ''],
    ['all well', { page: { status: 'UP' }, activeIncidents: [] }, 'ok', ''],
    ['not an object', [1, 2], 'desconhecido', ''],
    ['an empty status', { page: { status: '' }, activeIncidents: [inc('MAJOROUTAGE')] }, 'desconhecido', ''],
    ['incidents not a list', { page: { status: 'UP' }, activeIncidents: { impact: 'MAJOROUTAGE' } }, 'ok', ''],
    [
      'a 200-character name cut',
      { page: { status: 'UP' }, activeIncidents: [inc('minor', 'x'.repeat(200))] },
      'instavel',
      'x'.repeat(120),
    ],
  ])('%s', async (_, summary, estado, incidente) => {
    const m = await load();
    expect(m.summarizeStatus(summary)).toEqual({ estado, incidente, nosso: false });
  });

  it.each([
    ['Trading Is Disabled for now', true],
    ['MARKET is not accepting orders', true],
    ['503 Service Unavailable', true],
    ['temporarily UNAVAILABLE', true],
    ['not enough balance / allowance', false],
  ])('refusal text %j counts: %s', async (text, counts) => {
    const m = await load();
    m.noteExchangeRefusal(text);
    expect(m.refusalStore.read().recusaEm > 0).toBe(counts);
  });

  it('polls at once, every minute and on focus, skips an overlap, aborts a hang at 8 s and keeps the state', async () => {
    let answer: Answer = { body: { page: { status: 'UP' }, activeIncidents: [] } };
    const calls = scriptFetch({ '/summary.json': () => answer });
    const m = await load();
    const { result } = renderHook(() => m.useExchangeStatus());
    await flush();
    expect(calls).toHaveLength(1);
    expect(result.current.estado).toBe('ok');
    await act(async () => vi.advanceTimersByTimeAsync(60_000));
    expect(calls).toHaveLength(2);
    answer = { hang: true };
    window.dispatchEvent(new Event('focus'));
    window.dispatchEvent(new Event('focus'));
    await flush();
    expect(calls).toHaveLength(3);
    await act(async () => vi.advanceTimersByTimeAsync(8_000));
    expect(result.current.estado).toBe('ok');
    answer = { body: { page: { status: 'UP' }, activeIncidents: [{ impact: 'MAJOROUTAGE', name: 'Down' }] } };
    window.dispatchEvent(new Event('focus'));
    await flush();
    expect(result.current).toEqual({ estado: 'fora', incidente: 'Down', nosso: false });
    expect(diagData(m.diag.buildDiagnosticsDump(), 'polymarket.status')).toEqual([
      { de: 'desconhecido', para: 'ok', incidente: '' },
      { de: 'ok', para: 'fora', incidente: 'Down' },
    ]);
  });

  it('a refusal shows fora (ours) for 180 s, logged once for two refusals, and leaves by itself', async () => {
    scriptFetch({ '/summary.json': { body: { page: { status: 'UP' } } } });
    const m = await load();
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      return m.useExchangeStatus();
    });
    await flush();
    act(() => m.noteExchangeRefusal('Service Unavailable'));
    expect(result.current).toEqual({ estado: 'fora', incidente: '', nosso: true });
    await act(async () => vi.advanceTimersByTimeAsync(100_000));
    act(() => m.noteExchangeRefusal('service unavailable'));
    expect(diagData(m.diag.buildDiagnosticsDump(), 'corretora.fora')).toEqual([{ motivo: 'Service Unavailable' }]);
    const before = renders;
    // Nothing else redraws the view: the overlay must still end 180 s after the last refusal.
    await act(async () => vi.advanceTimersByTimeAsync(179_999));
    expect(result.current.nosso).toBe(true);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(result.current).toEqual({ estado: 'ok', incidente: '', nosso: false });
    expect(renders).toBeGreaterThan(before);
  });
});

describe('region verdict', () => {
  it.each([
    [{ blocked: true, country: 'ua', region: 'UA-14' }, 'bloqueado'],
    [{ blocked: true, country: 'UA', region: '30' }, 'soFechar'],
    [{ blocked: true, country: 'JP', region: '' }, 'soNoSite'],
    [{ blocked: true, country: 'IR' }, 'bloqueado'],
    [{ blocked: false, country: 'IR' }, 'liberado'],
  ])('%j → %s', async (answer, level) => {
    const m = await load();
    expect(m.classifyRegion(answer)).toBe(level);
  });

  it('an answer without a boolean blocked is out of format', async () => {
    const m = await load();
    expect(m.readGeoblock({ blocked: 'true', country: 'BR' })).toBeNull();
    expect(m.readGeoblock([])).toBeNull();
  });

  it.each([
    ['', 'pt-BR', '?'],
    ['BR', 'pt-BR', 'Brasil (BR)'],
    ['BR', 'en-US', 'Brazil (BR)'],
    ['AA', 'en-US', 'AA'],
    ['not a code', 'en-US', 'not a code'],
  ])('regionDisplayName(%j, %s) = %j', async (code, locale, shown) => {
    const m = await load();
    expect(m.regionDisplayName(code, locale)).toBe(shown);
  });

  it('logs a verdict only when level or country changes, and stores every success', async () => {
    let answer: Answer = { body: { blocked: true, country: 'us', region: 'NY' } };
    const calls = scriptFetch({ '/api/geoblock': () => answer });
    const m = await load();
    await m.refreshRegion(true);
    expect(m.regionStore.read()).toEqual({ nivel: 'soFechar', pais: 'US', regiao: 'NY', em: Date.now() });
    vi.advanceTimersByTime(70_000);
    answer = { body: { blocked: true, country: 'US', region: 'CA' } };
    await m.refreshRegion();
    expect(m.regionStore.read()).toMatchObject({ regiao: 'CA', em: Date.now() });
    expect(diagData(m.diag.buildDiagnosticsDump(), 'regiao')).toEqual([{ de: '?:?', para: 'US:soFechar', regiao: 'NY' }]);
    // Unforced within a minute of the last success (in any window): no request.
    await m.refreshRegion();
    expect(calls).toHaveLength(2);
  });

  it.each([
    [{ status: 503 }, 'http 503'],
    [{ body: 'not json' }, 'resposta fora do formato'],
    [{ body: { country: 'BR' } }, 'resposta fora do formato'],
  ])('a failed check %j logs %j and leaves a fresh verdict', async (answer, motivo) => {
    scriptFetch({ '/api/geoblock': answer });
    const m = await load();
    const fresh = { nivel: 'soFechar' as const, pais: 'US', regiao: '', em: Date.now() - 1000 };
    m.regionStore.save(fresh);
    await m.refreshRegion(true);
    expect(m.regionStore.read()).toEqual(fresh);
    expect(diagData(m.diag.buildDiagnosticsDump(), 'regiao.falhou')).toEqual([{ motivo }]);
  });

  it('twenty minutes of failures after a restriction clear the level; failures logged once per 5 min', async () => {
    let answer: Answer = { body: { blocked: true, country: 'US' } };
    scriptFetch({ '/api/geoblock': () => answer });
    const m = await load();
    const { result } = renderHook(() => m.useRegionStatus());
    await flush();
    expect(result.current).toEqual({ nivel: 'soFechar', pais: 'US', regiao: '' });
    answer = { status: 500 };
    for (let i = 0; i < 4; i++) await act(async () => vi.advanceTimersByTimeAsync(300_000));
    expect(result.current).toBeNull();
    const dump = m.diag.buildDiagnosticsDump();
    expect(diagData(dump, 'regiao.falhou')).toHaveLength(4);
    expect(diagData(dump, 'regiao.expirou')).toEqual([{ era: 'US:soFechar', haMin: 20 }]);
    expect(m.regionStore.read().em).toBe(new Date('2026-12-01T12:00:00Z').getTime());
  });

  it('an order error naming the restriction forces a check', async () => {
    const calls = scriptFetch({ '/api/geoblock': { body: { blocked: false } } });
    const m = await load();
    m.regionStore.save({ nivel: 'liberado', pais: 'BR', regiao: '', em: Date.now() });
    m.noteRegionError(new Error('Trading restricted in your region'));
    m.noteRegionError('see https://x/geoblock');
    m.noteRegionError(new Error('insufficient balance'));
    await flush();
    expect(calls).toHaveLength(1);
  });
});

describe('latency and the headline', () => {
  it.each([
    [499, 'ok'],
    [500, 'atencao'],
    [1199, 'atencao'],
    [1200, 'problema'],
    [null, 'problema'],
    [undefined, 'neutro'],
  ] as const)('latencyLevel(%s) = %s', async (ms, level) => {
    const m = await load();
    expect(m.latencyLevel(ms)).toBe(level);
  });

  it('the CLOB level over the kept samples', async () => {
    const m = await load();
    const fastWithFailures = [...Array(21).fill(null), ...Array(19).fill(50)];
    expect(m.clobLevel(fastWithFailures)).toBe('problema');
    expect(m.clobLevel([300, 700])).toBe('atencao');
    expect(m.clobMedian([300, 700])).toBe(500);
    expect(m.clobMedian([100, 900, 200])).toBe(200);
    expect(m.clobLevel([])).toBe('neutro');
  });

  it('headline: the worst row wins, ties go to the first row', async () => {
    const m = await load();
    const c = TEXTS_PT.config.conexao;
    const rows = { polymarket: 'atencao', status: 'problema', regiao: 'problema', book: 'neutro', catalogo: 'ok' } as const;
    expect(m.headline(rows, c)).toEqual({ level: 'problema', text: 'Polymarket fora do ar' });
    expect(m.headline({ ...rows, status: 'ok', regiao: 'ok' }, c)).toEqual({ level: 'atencao', text: 'Conexão lenta' });
    expect(
      m.headline({ polymarket: 'ok', status: 'neutro', regiao: 'ok', book: 'neutro', catalogo: 'ok' }, TEXTS_EN.config.conexao)
        .level,
    ).toBe('ok');
  });

  it('sparkline paths: the newest at the right edge, a failure breaking the line, 500 as the scale floor', async () => {
    const m = await load();
    expect(m.sparklinePaths([100])).toEqual(['M300.0 46.3']);
    expect(m.sparklinePaths([100, null, 200, 1000])).toEqual(['M276.9 51.1', 'M292.3 46.3 L300.0 7.3']);
    const full = m.sparklinePaths(Array.from({ length: 40 }, () => 250));
    expect(full).toHaveLength(1);
    expect(full[0].startsWith('M0.0 31.7')).toBe(true);
    expect(full[0].endsWith('L300.0 31.7')).toBe(true);
  });
});

describe('views', () => {
  it('the badge shows only a restriction, opens its dialog by itself once per window, and a click checks again', async () => {
    const calls = scriptFetch({ '/api/geoblock': { body: { blocked: true, country: 'UA', region: '14' } } });
    const m = await load();
    const first = render(<m.RegionBadge avisarSozinho />);
    await flush();
    expect(first.getByRole('button', { name: 'UA · Bloqueado', hidden: true })).toBeTruthy();
    expect(document.body.textContent).toContain('Restrição de região da Polymarket');
    (document.querySelector('[role=dialog] button') as HTMLButtonElement).click();
    await flush();
    first.unmount();
    const second = render(<m.RegionBadge avisarSozinho compacto />);
    await flush();
    expect(document.body.textContent).not.toContain('Restrição de região da Polymarket');
    const before = calls.length;
    second.getByRole('button', { name: 'UA · Bloqueado', hidden: true }).click();
    await flush();
    expect(calls.length).toBe(before + 1);
    expect(document.body.textContent).toContain('Restrição de região da Polymarket');
    second.unmount();
    m.regionStore.save({ nivel: 'soNoSite', pais: 'JP', regiao: '', em: Date.now() });
    const third = render(<m.RegionBadge />);
    expect(third.container.textContent).toBe('');
  });

  it('the panel samples the CLOB every 3 s after a warm-up, the default server every 15 s, and stops on unmount', async () => {
    const calls = scriptFetch({
      '/time': { body: 1 },
      '/api/auth/time': { body: 1 },
      '/summary.json': { body: { page: { status: 'UP' } } },
      '/api/geoblock': { body: { blocked: false, country: 'BR' } },
    });
    const m = await load();
    const view = render(<m.ConnectionPanel />);
    await flush();
    const count = (p: string) => calls.filter((c) => c === p).length;
    expect(count('/time')).toBe(2);
    expect(count('/api/auth/time')).toBe(1);
    await act(async () => vi.advanceTimersByTimeAsync(15_000));
    expect(count('/time')).toBe(7);
    expect(count('/api/auth/time')).toBe(2);
    expect(view.container.querySelector('[data-row="regiao"] [data-value]')!.textContent).toBe('Brasil (BR) · liberada');
    expect(view.container.querySelector('[data-headline]')!.getAttribute('data-headline')).toBe('ok');
    view.unmount();
    await act(async () => vi.advanceTimersByTimeAsync(60_000));
    expect(count('/time')).toBe(7);
  });
});
