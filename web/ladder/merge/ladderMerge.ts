/**
 * The ladder window's merges and version-2 approvals: the free pairs, the
 * manual and automatic merge, the version-2 check on each token change and
 * the approval button. It lives as long as the window's controller runs and
 * keeps what the view draws in a small store of its own.
 */
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { DiagTag } from '@app/diag';
import { errorText } from '@app/guards';
import type { ToastInput } from '@app/toast';
import type { LadderTexts } from '@app/texts/shape';
import type { LadderLayout } from '@ladder/layout';
import { cents } from '@ladder/math/numbers';
import type { OpenOrderRow } from '@ladder/math/records';
import { freeRealizedJumps } from '@ladder/math/realizedFilter';
import { freeShares } from '@ladder/state/derived';
import * as own from '@ladder/state/ownOrders';
import type { LadderWindowState, LadderWindowStore } from '@ladder/state/store';
import type { LadderClock, TimerHandle } from '@ladder/state/timers';
import type { MergeRequest } from './relayer';
import type { MergeResult, MergeVerdict, V2Status } from './records';
import { AUTO_MERGE_WATCH, afterMerge, armWatch, idleWatch, watchTick, type AutoMergeWatch } from './watch';
import './diagTags';

/** Positions are read again this long after a merge. */
export const POSITIONS_AFTER_MERGE_MS = [2_000, 6_000, 15_000] as const;

export interface MergeViewState {
  /** The account is a deposit wallet (read once when the window mounts). */
  carteiraDeposito: boolean;
  /** The free pairs now. */
  pares: number;
  juntando: boolean;
  liberandoV2: boolean;
  v2: V2Status | null;
}

export interface LadderMergeDeps {
  store: LadderWindowStore;
  clock: LadderClock;
  visibleOrders(s: LadderWindowState): readonly OpenOrderRow[];
  readLayout(): LadderLayout;
  logDiag(tag: DiagTag, data?: unknown): void;
  toast(input: ToastInput): void;
  texts(): Pick<LadderTexts, 'juntar' | 'v2'>;
  refreshPositions(): void;
  signatureType(): Promise<number | null>;
  versionOf(token: string): Promise<string | null>;
  negRiskOf(token: string): Promise<boolean>;
  mergePairs(req: MergeRequest): Promise<MergeResult>;
  v2ApprovalStatus(): Promise<V2Status | null>;
  enableV2Markets(aoMudarEstado: (estado: string) => void): Promise<string | null>;
}

export interface LadderMerge {
  readonly view: StoreApi<MergeViewState>;
  start(): void;
  stop(): void;
  runMerge(mode: 'manual' | 'auto'): Promise<MergeVerdict>;
  runEnableV2(): Promise<void>;
  onJuntarPares(): void;
  onLiberarV2(): void;
  /** The watch as it stands (tests). */
  watch(): AutoMergeWatch;
}

const cut = (t: string, n: number) => t.slice(0, n);
const DEPOSIT_WALLET = 3;

/** Free pairs of the window: shares of both outcomes not promised to sells, in whole cents. */
export function freePairs(s: LadderWindowState, visible: readonly OpenOrderRow[], now: number): number {
  const { token, opp } = s.params;
  if (!s.position || !token || !opp) return 0;
  const a = freeShares(visible, own.sellReservations(s), token, s.position.size, now);
  const b = freeShares(visible, own.sellReservations(s), opp, s.position.oppSize, now);
  return cents(Math.min(a, b));
}

export function createLadderMerge(d: LadderMergeDeps): LadderMerge {
  const view = createStore<MergeViewState>()(() => ({
    carteiraDeposito: false,
    pares: 0,
    juntando: false,
    liberandoV2: false,
    v2: null,
  }));
  let running = false;
  let depositRead = false;
  let merging = false;
  let enabling = false;
  let watch = idleWatch();
  let lastSeen = 0;
  let v2Run = 0;
  let stops: (() => void)[] = [];
  const pending = new Set<TimerHandle>();

  const now = () => d.clock.now();
  const state = () => d.store.getState();
  const set = (p: Partial<MergeViewState>) => view.setState(p);

  function after(ms: number, run: () => void) {
    const h = d.clock.set(() => {
      pending.delete(h);
      if (running) run();
    }, ms);
    pending.add(h);
  }

  function pairsNow(): number {
    const s = state();
    return freePairs(s, d.visibleOrders(s), now());
  }

  function autoActive(): boolean {
    const { cond, opp } = state().params;
    return d.readLayout().juntarAutomatico && view.getState().carteiraDeposito && !!cond && !!opp;
  }

  function followPairs() {
    const pairs = pairsNow();
    if (pairs === view.getState().pares) return;
    const armed = armWatch(watch, pairs, lastSeen, now(), autoActive());
    watch = armed.watch;
    if (armed.opened) d.logDiag('juntar.vigia', { pares: pairs });
    lastSeen = pairs;
    set({ pares: pairs });
  }

  function tick() {
    followPairs();
    if (!autoActive() || merging) return;
    const t = watchTick(watch, pairsNow(), now());
    watch = t.watch;
    if (!t.merge) return;
    void runMerge('auto').then((verdict) => {
      watch = afterMerge(watch, verdict, now());
    });
  }

  function startTicker() {
    let on = true;
    const loop = () =>
      after(AUTO_MERGE_WATCH.intervaloMs, () => {
        if (!on) return;
        tick();
        loop();
      });
    loop();
    return () => {
      on = false;
    };
  }

  async function runMerge(mode: 'manual' | 'auto'): Promise<MergeVerdict> {
    const { cond, opp, token } = state().params;
    const pairs = pairsNow();
    if (merging || !cond || !opp || !(pairs > 0)) return 'sem-pares';
    // Set before the first await: a manual and an automatic merge never overlap.
    merging = true;
    set({ juntando: true });
    const t = d.texts().juntar;
    try {
      d.logDiag(mode === 'auto' ? 'juntar.auto' : 'juntar.clique', { pares: Number(pairs.toFixed(2)) });
      d.store.setState({ realizedFilter: freeRealizedJumps(state().realizedFilter, now()) });
      if (mode === 'manual') d.toast({ title: t.juntando(cents(pairs)) });
      const [negRisk, versao] = await Promise.all([d.negRiskOf(token), d.versionOf(token)]);
      const r = await d.mergePairs({
        conditionId: cond,
        negRisk,
        tokenSim: token,
        tokenNao: opp,
        maxCotas: pairs,
        versao,
        aoMudarEstado: (estado) => d.logDiag('juntar.estado', { estado }),
      });
      d.logDiag('juntar.resultado', { ...r, modo: mode });
      if (r.ok) {
        if (mode === 'auto') d.toast({ title: t.auto(r.cotas) });
        else d.toast({ title: t.ok(r.cotas), description: t.okDetalhe });
        for (const ms of POSITIONS_AFTER_MERGE_MS) after(ms, () => d.refreshPositions());
        return 'ok';
      }
      const verdict: MergeVerdict = r.motivo === 'sem-pares' ? 'sem-pares' : r.motivo === 'falhou' ? 'falhou' : 'sem-suporte';
      if (mode === 'manual') {
        const why = t.motivos[r.motivo];
        d.toast({ title: t.falhou, description: r.detalhe ? `${why} (${r.detalhe})` : why, variant: 'destructive' });
      } else if (verdict === 'falhou') d.toast({ title: t.autoFalhou, variant: 'destructive' });
      return verdict;
    } catch (e) {
      const motivo = cut(errorText(e), 160);
      d.logDiag('juntar.erro', { motivo, modo: mode });
      if (mode === 'manual') d.toast({ title: t.falhou, description: motivo, variant: 'destructive' });
      else d.toast({ title: t.autoFalhou, variant: 'destructive' });
      return 'falhou';
    } finally {
      merging = false;
      set({ juntando: false });
    }
  }

  async function runEnableV2(): Promise<void> {
    if (enabling) return;
    enabling = true;
    set({ liberandoV2: true });
    const t = d.texts().v2;
    try {
      d.logDiag('v2.liberar.clique', {});
      d.toast({ title: t.liberando });
      const erro = await d.enableV2Markets((estado) => d.logDiag('v2.liberar.estado', { estado }));
      d.logDiag('v2.liberar.resultado', { erro });
      if (erro) d.toast({ title: t.falhou, description: erro, variant: 'destructive' });
      else {
        d.toast({ title: t.ok });
        set({ v2: { liberada: true } });
      }
    } catch (e) {
      const motivo = cut(errorText(e), 160);
      d.logDiag('v2.liberar.erro', { motivo });
      d.toast({ title: t.falhou, description: motivo, variant: 'destructive' });
    } finally {
      enabling = false;
      set({ liberandoV2: false });
    }
  }

  async function checkV2(token: string) {
    const run = ++v2Run;
    set({ v2: null });
    if (!token) return;
    try {
      if ((await d.versionOf(token)) !== 'v2') return;
      const status = await d.v2ApprovalStatus();
      if (run !== v2Run || !running || !status) return;
      d.logDiag('v2.carteira', status);
      set({ v2: status });
      if (!status.liberada && status.comoLiberar === 'site') {
        const t = d.texts().v2;
        d.toast({ title: t.titulo, description: t.peloSite, variant: 'destructive' });
      }
    } catch (e) {
      if (run === v2Run) d.logDiag('v2.carteira.erro', { motivo: cut(errorText(e), 120) });
    }
  }

  async function readDepositFlag() {
    if (depositRead) return;
    depositRead = true;
    try {
      set({ carteiraDeposito: (await d.signatureType()) === DEPOSIT_WALLET });
    } catch {
      // Unreadable credentials: no merges in this window.
    }
    followPairs();
  }

  return {
    view,
    start() {
      if (running) return;
      running = true;
      void readDepositFlag();
      followPairs();
      void checkV2(state().params.token);
      const unsubscribe = d.store.subscribe((s, prev) => {
        if (s.params.token !== prev.params.token) void checkV2(s.params.token);
        followPairs();
      });
      stops = [unsubscribe, startTicker()];
    },
    stop() {
      if (!running) return;
      running = false;
      for (const s of stops) s();
      stops = [];
      for (const h of pending) d.clock.clear(h);
      pending.clear();
      v2Run += 1;
    },
    runMerge,
    runEnableV2,
    onJuntarPares: () => void runMerge('manual'),
    onLiberarV2: () => void runEnableV2(),
    watch: () => watch,
  };
}
