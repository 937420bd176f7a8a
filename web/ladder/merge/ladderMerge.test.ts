import { describe, expect, it, vi } from 'vitest';
import { TEXTS_PT } from '@app/texts';
import type { ToastInput } from '@app/toast';
import { LADDER_LAYOUT_DEFAULTS } from '@ladder/layout';
import { createLadderWindowStore } from '@ladder/state/store';
import type { LadderClock } from '@ladder/state/timers';
import { createLadderMerge, type LadderMergeDeps } from './ladderMerge';
import type { MergeResult, V2Status } from './records';

const PARAMS = { token: 'A', opp: 'B', cond: `0x${'11'.repeat(32)}`, title: '', popup: true, oppLabel: '', ev: '' };

/** A clock whose time moves only when the test says so. */
function fakeClock() {
  let t = 1_000_000;
  let timers: { at: number; run: () => void; id: number }[] = [];
  let next = 1;
  const clock: LadderClock = {
    now: () => t,
    set: (run, ms) => {
      const id = next++;
      timers.push({ at: t + ms, run, id });
      return id;
    },
    clear: (h) => {
      timers = timers.filter((x) => x.id !== h);
    },
  };
  async function advance(ms: number) {
    const end = t + ms;
    for (;;) {
      timers.sort((a, b) => a.at - b.at);
      const due = timers[0];
      if (!due || due.at > end) break;
      timers.shift();
      t = due.at;
      due.run();
      await flush();
    }
    t = end;
    await flush();
  }
  return { clock, advance };
}
const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

function setup(over: Partial<LadderMergeDeps> = {}, layout = { juntarAutomatico: false }) {
  const { clock, advance } = fakeClock();
  const store = createLadderWindowStore({ logDiag: () => {}, matchedNetOfFailed: (_l, _id, m) => m }, PARAMS);
  const toasts: ToastInput[] = [];
  const logs: [string, unknown][] = [];
  const deps: LadderMergeDeps = {
    store,
    clock,
    visibleOrders: () => [],
    readLayout: () => ({ ...LADDER_LAYOUT_DEFAULTS, ...layout }),
    logDiag: (tag, data) => void logs.push([tag, data]),
    toast: (t) => void toasts.push(t),
    texts: () => TEXTS_PT.ladder,
    refreshPositions: vi.fn(),
    signatureType: async () => 3,
    versionOf: async () => 'v1',
    negRiskOf: async () => false,
    mergePairs: vi.fn(async (r): Promise<MergeResult> => ({ ok: true, cotas: r.maxCotas, txId: 't', hash: '0x' })),
    v2ApprovalStatus: vi.fn(async (): Promise<V2Status | null> => ({ liberada: true })),
    enableV2Markets: vi.fn(async () => null),
    ...over,
  };
  const merge = createLadderMerge(deps);
  const hold = (n: number) => store.getState().setPosition({ size: n, avgPrice: 0.5, oppSize: n, oppAvg: 0.5 });
  return { merge, deps, store, toasts, logs, advance, hold };
}

describe('a merge from the ladder', () => {
  it('sets the merging flag before its first await, frees the realized filter and reads the positions at 2, 6 and 15 s', async () => {
    const s = setup();
    s.merge.start();
    s.hold(12.345);
    await flush();
    expect(s.merge.view.getState()).toMatchObject({ carteiraDeposito: true, pares: 12.34 });
    const first = s.merge.runMerge('manual');
    expect(s.merge.view.getState().juntando).toBe(true);
    expect(await s.merge.runMerge('auto')).toBe('sem-pares');
    expect(await first).toBe('ok');
    expect(s.deps.mergePairs).toHaveBeenCalledTimes(1);
    expect(s.deps.mergePairs).toHaveBeenCalledWith(
      expect.objectContaining({
        conditionId: PARAMS.cond,
        tokenSim: 'A',
        tokenNao: 'B',
        maxCotas: 12.34,
        versao: 'v1',
        negRisk: false,
      }),
    );
    expect(s.merge.view.getState().juntando).toBe(false);
    expect(s.store.getState().realizedFilter.saltoLivreAte).toBeGreaterThan(0);
    expect(s.toasts.map((t) => t.title)).toEqual(['Juntando 12.34 pares…', '12.34 pares juntados — $12.34 de volta ao saldo']);
    expect(s.toasts[1].description).toBe(TEXTS_PT.ladder.juntar.okDetalhe);
    const reads = s.deps.refreshPositions as ReturnType<typeof vi.fn>;
    for (const [ms, n] of [
      [1_999, 0],
      [1, 1],
      [4_000, 2],
      [9_000, 3],
    ] as const) {
      await s.advance(ms);
      expect(reads).toHaveBeenCalledTimes(n);
    }
    expect(s.logs.map(([t]) => t)).toEqual(['juntar.clique', 'juntar.resultado']);
  });

  it.each<[string, MergeResult | Error, 'manual' | 'auto', string, object[]]>([
    [
      'refused as not supported, by hand',
      { ok: false, motivo: 'carteira-nao-suportada' },
      'manual',
      'sem-suporte',
      [{ title: 'Não deu pra juntar os pares', description: 'Ainda não disponível pro tipo da sua carteira.' }],
    ],
    [
      'failed with a detail, by hand',
      { ok: false, motivo: 'falhou', detalhe: 'gas' },
      'manual',
      'falhou',
      [{ title: 'Não deu pra juntar os pares', description: 'A Polymarket recusou ou não confirmou. (gas)' }],
    ],
    ['failed by itself', { ok: false, motivo: 'falhou' }, 'auto', 'falhou', [{ title: TEXTS_PT.ladder.juntar.autoFalhou }]],
    ['without pairs by itself', { ok: false, motivo: 'sem-pares' }, 'auto', 'sem-pares', []],
    [
      'thrown by the batch signer',
      new Error('Lote recusado: to fora da lista permitida'),
      'manual',
      'falhou',
      [{ title: 'Não deu pra juntar os pares', description: 'Lote recusado: to fora da lista permitida' }],
    ],
  ])('%s', async (_name, result, mode, verdict, shown) => {
    const s = setup({
      mergePairs: async () => {
        if (result instanceof Error) throw result;
        return result;
      },
    });
    s.merge.start();
    s.hold(3);
    await flush();
    expect(await s.merge.runMerge(mode)).toBe(verdict);
    expect(s.toasts.filter((t) => t.title !== 'Juntando 3 pares…')).toEqual(shown.map((x) => expect.objectContaining(x)));
    expect(s.merge.view.getState().juntando).toBe(false);
  });

  it('merges by itself after three equal ticks, backs off 10 min after a failure, and stops for the window after a refusal', async () => {
    const results: MergeResult[] = [
      { ok: false, motivo: 'falhou' },
      { ok: false, motivo: 'nao-configurado' },
    ];
    const mergePairs = vi.fn(async () => results.shift() ?? { ok: false as const, motivo: 'falhou' as const });
    const s = setup({ mergePairs }, { juntarAutomatico: true });
    s.merge.start();
    await flush();
    s.hold(4);
    await s.advance(6_000);
    expect(mergePairs).toHaveBeenCalledTimes(1);
    // Grown again at once: blocked for 10 minutes.
    s.hold(6);
    await s.advance(20_000);
    expect(mergePairs).toHaveBeenCalledTimes(1);
    await s.advance(600_000);
    s.hold(8);
    await s.advance(6_000);
    expect(mergePairs).toHaveBeenCalledTimes(2);
    s.hold(20);
    await s.advance(3_600_000);
    s.hold(40);
    await s.advance(10_000);
    expect(mergePairs).toHaveBeenCalledTimes(2);
    expect(s.logs.filter(([t]) => t === 'juntar.vigia')).toHaveLength(2);
  });
});

describe('version 2 in the ladder', () => {
  it('asks only for "v2" tokens, drops a status of an old token and tells a proxy wallet once per token change', async () => {
    let release: (s: V2Status) => void = () => {};
    const site: V2Status = { liberada: false, comoLiberar: 'site', faltam: 2 };
    const v2ApprovalStatus = vi
      .fn<() => Promise<V2Status | null>>()
      .mockImplementationOnce(() => new Promise((r) => (release = r)))
      .mockResolvedValue(site);
    const s = setup({ versionOf: async (t) => (t === 'C' ? 'v1' : 'v2'), v2ApprovalStatus });
    s.merge.start();
    await flush();
    s.store.getState().setParams({ ...PARAMS, token: 'D' });
    await flush();
    release({ liberada: false, comoLiberar: 'botao', faltam: 1 });
    await flush();
    expect(s.merge.view.getState().v2).toEqual(site);
    expect(s.toasts.filter((t) => t.description === TEXTS_PT.ladder.v2.peloSite)).toHaveLength(1);
    s.store.getState().setParams({ ...PARAMS, token: 'C' });
    await flush();
    expect(v2ApprovalStatus).toHaveBeenCalledTimes(2);
    expect(s.merge.view.getState().v2).toBeNull();
  });

  it('grants the approvals once at a time and hides the button after success; a returned text is shown', async () => {
    const enable = vi
      .fn<LadderMergeDeps['enableV2Markets']>()
      .mockResolvedValueOnce(null)
      .mockResolvedValueOnce('servidor ainda não habilitado');
    const s = setup({ enableV2Markets: enable });
    s.merge.start();
    const a = s.merge.runEnableV2();
    expect(s.merge.view.getState().liberandoV2).toBe(true);
    await s.merge.runEnableV2();
    await a;
    expect(enable).toHaveBeenCalledTimes(1);
    expect(s.merge.view.getState()).toMatchObject({ liberandoV2: false, v2: { liberada: true } });
    await s.merge.runEnableV2();
    expect(s.toasts.at(-1)).toMatchObject({ title: TEXTS_PT.ladder.v2.falhou, description: 'servidor ainda não habilitado' });
  });
});
