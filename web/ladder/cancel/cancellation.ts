/**
 * Cancelling the trader's orders from a ladder window: the requests in
 * parallel, each answer classified, unclear ones read back, finished orders
 * dropped for good, live ones shown again with a notice, and failures worth
 * repeating remembered. Also the background read-back of orders only the
 * user channel reported.
 */
import type { DiagTag } from '@app/diag';
import { cutId } from '@app/diag';
import type { LadderAvisosTexts } from '@app/texts/shape';
import type { ToastInput } from '@app/toast';
import { ladderOrderRow } from '@ladder/math/orderRows';
import type { OpenOrderRow } from '@ladder/math/records';
import { parseCancelResponse, type CancelVerdict } from '@ladder/rest/cancelVerdict';
import * as own from '@ladder/state/ownOrders';
import { rememberPushConfirmed } from '@ladder/state/registries';
import type { LadderWindowStore } from '@ladder/state/store';
import type { LadderClock } from '@ladder/state/timers';
import { LADDER_TIMERS } from '@ladder/state/timers';
import {
  PROBE_MAX,
  cancelProbeToast,
  cancelProbeVerdict,
  countCancelForms,
  isCancelRetryWorthy,
  isTerminalCancelRefusal,
  isTerminalVerdict,
  orderTruth,
  pickOrdersToProbe,
  type ProbeVerdict,
} from './verdicts';
import '@ladder/diagTags';

export interface CancellationDeps {
  store: LadderWindowStore;
  clock: LadderClock;
  logDiag(tag: DiagTag, data?: unknown): void;
  toast(input: ToastInput): void;
  texts(): LadderAvisosTexts;
  /**
   * Sends one cancellation; the answer as the exchange or the vendor gives it.
   * `sent` is told once its request is handed to the network.
   */
  cancelOne(id: string, sent?: () => void): Promise<unknown>;
  /** Holds the page's redraws while the cancellations are prepared; returns the release. */
  holdViews?(): () => void;
  /** One order read back; null when it cannot be read. */
  orderById(id: string): Promise<unknown>;
  /** Asks the book store to check its book against the exchange. */
  conferirBook(): void;
  fetchOpenOrders(silent: boolean): void;
  requestOrdersRefresh(): void;
  refreshPositions(): void;
  /** The orders the ladder shows now. */
  visibleOrders(): readonly OpenOrderRow[];
  /** The ladder row a price is drawn on (rows group several ticks on fine markets). */
  rowOf(price: number): number;
}

export interface Cancellation {
  cancelOrders(ids: readonly string[]): Promise<CancelVerdict[]>;
  cancelOrdersAt(ladderPrice: number, side?: 'back' | 'lay'): Promise<void>;
  cancelOrder(id: string): Promise<void>;
  cancelIds(ids: readonly string[], emptyText?: string): Promise<void>;
  releaseReservation(id: string): void;
  /** An order event announced a placement of `id`: cancel it again when a recent cancellation missed it. */
  placementSeen(id: string): void;
  /** Reads back orders only the user channel reported. */
  probePushOnly(list: readonly OpenOrderRow[]): void;
}

const REASON_MAX = 160;
const LOGGED_REASON_MAX = 60;
const STATUS_MAX = 40;
const SAME_PRICE = 1e-6;

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e)).slice(0, REASON_MAX);

export function createCancellation(d: CancellationDeps): Cancellation {
  const { store, clock } = d;
  const state = () => store.getState();
  const now = () => clock.now();

  function releaseReservation(id: string) {
    const s = state();
    if (!own.hasReservation(s, id)) return;
    store.setState({ ownOrders: own.releaseReservation(s.ownOrders, id) });
    d.logDiag('reserva.solta', { id: cutId(id) });
  }

  function dropPending(ids: readonly string[]) {
    const s = state();
    const ownOrders = own.dropPending(s.ownOrders, ids);
    if (ownOrders !== s.ownOrders) store.setState({ ownOrders });
  }

  function hideWhileCancelling(ids: readonly string[]) {
    dropPending(ids);
    store.setState({ ownOrders: own.hideCancelling(state().ownOrders, ids, now()) });
  }

  /** An order known to be over: gone from the ladder for good. */
  function finished(ids: readonly string[]) {
    for (const id of ids) {
      state().markDead(id);
      releaseReservation(id);
    }
    dropPending(ids);
  }

  async function probe(id: string): Promise<ProbeVerdict> {
    let reply: unknown = null;
    try {
      reply = await d.orderById(id);
    } catch {
      reply = null;
    }
    return cancelProbeVerdict(orderTruth(reply));
  }

  /**
   * The page redraws what a cancellation changed once its requests are on
   * their way (a timer, so the last one is handed over first), not before:
   * the vault's answers are not kept waiting behind the redraw.
   */
  function holdUntilSent(count: number, release: (() => void) | undefined): () => void {
    let waiting = count;
    return () => {
      waiting -= 1;
      if (waiting === 0 && release) clock.set(release, 0);
    };
  }

  async function cancelOrders(idsIn: readonly string[], held = d.holdViews?.()): Promise<CancelVerdict[]> {
    const ids = [...idsIn];
    if (ids.length === 0) {
      held?.();
      return [];
    }
    store.setState({ ownOrders: own.markCancelledByMe(state().ownOrders, ids) });

    const oneSent = holdUntilSent(ids.length, held);
    const verdicts = await Promise.all(
      ids.map(async (id): Promise<CancelVerdict> => {
        let told = false;
        const sent = () => {
          if (told) return;
          told = true;
          oneSent();
        };
        try {
          return parseCancelResponse(id, await d.cancelOne(id, sent));
        } catch (e) {
          return { id, ok: false, motivo: messageOf(e), forma: 'erro' };
        } finally {
          sent();
        }
      }),
    );

    d.conferirBook();
    // The exchange sends no timing header we know of, so the log has no time at the exchange.
    d.logDiag('cancel.resposta', {
      pedidos: ids.length,
      ok: verdicts.filter((v) => v.ok).length,
      formas: countCancelForms(verdicts),
      falhas: verdicts
        .filter((v) => !v.ok)
        .map((v) => ({ id: cutId(v.id), forma: v.forma, motivo: v.motivo.slice(0, LOGGED_REASON_MAX) })),
    });

    // A cancellation the answer names is final. Left only to the cancelling entry, an
    // open-orders list read before the cancel would bring the order back as live.
    finished(verdicts.filter((v) => v.ok && v.forma === 'explicita').map((v) => v.id));

    const terminal = verdicts.filter(isTerminalCancelRefusal);
    for (const v of terminal) d.logDiag('cancel.terminal', { id: cutId(v.id), motivo: v.motivo.slice(0, LOGGED_REASON_MAX) });
    finished(terminal.map((v) => v.id));

    const unclear = verdicts.filter((v) => !v.ok && !isTerminalCancelRefusal(v));
    const probed = await Promise.all(
      unclear.map((v, i) =>
        i < PROBE_MAX ? probe(v.id) : Promise.resolve<ProbeVerdict>({ tipo: 'sem-resposta', casado: 0, original: 0 }),
      ),
    );
    if (unclear.length > 0) {
      const counts: Record<ProbeVerdict['tipo'], number> = { cancelada: 0, cheia: 0, parcial: 0, 'sem-resposta': 0 };
      for (const p of probed) counts[p.tipo] += 1;
      d.logDiag('cancel.sonda', { pedidas: Math.min(unclear.length, PROBE_MAX), ...counts });
    }
    const proven = new Set<string>();
    unclear.forEach((v, i) => {
      if (isTerminalVerdict(probed[i])) proven.add(v.id);
    });
    finished([...proven]);
    const result = verdicts.map((v): CancelVerdict => (proven.has(v.id) ? { ...v, ok: true, motivo: '', forma: 'sonda' } : v));

    const texts = d.texts();
    const probeToast = cancelProbeToast(probed, texts);
    if (probeToast && !probeToast.erro) d.toast({ title: probeToast.titulo, description: probeToast.texto });

    const failed = result.filter((v) => !v.ok && !isTerminalCancelRefusal(v));
    if (failed.length > 0) {
      const back = new Set(failed.map((v) => v.id));
      const s = state();
      const t = now();
      let ownOrders = own.keepCancelRetries(s.ownOrders, (_id, at) => t - at < LADDER_TIMERS.cancelRetry);
      for (const v of failed)
        if (isCancelRetryWorthy(v) && own.cancelRetryAtOf({ ownOrders }, v.id) === undefined)
          ownOrders = own.patch(ownOrders, v.id, { cancelRetryAt: t });
      store.setState({ ownOrders: own.cancelFailed(ownOrders, [...back]) });
      const cancelledAny = result.some((v) => v.ok || isTerminalCancelRefusal(v));
      const help = texts.naoCanceladaAjuda(failed.length, ids.length, failed[0].motivo);
      if (probeToast) d.toast({ title: probeToast.titulo, description: probeToast.texto, variant: 'destructive' });
      else
        d.toast({
          title: cancelledAny ? texts.parteNaoCancelada : texts.naoCancelada,
          description: help,
          variant: 'destructive',
        });
      d.fetchOpenOrders(false);
    }
    return result;
  }

  async function cancelThenRefresh(ids: readonly string[]) {
    const held = d.holdViews?.();
    hideWhileCancelling(ids);
    await cancelOrders(ids, held);
    d.requestOrdersRefresh();
    d.refreshPositions();
  }

  function ordersAt(ladderPrice: number, side?: 'back' | 'lay'): string[] {
    const { token, opp } = state().params;
    const ids: string[] = [];
    // The row's cell shows every order drawn on the row, so a click on it cancels all of them.
    const clicked = d.rowOf(ladderPrice);
    for (const o of d.visibleOrders()) {
      const row = token ? ladderOrderRow(o, token, opp) : null;
      if (!row || Math.abs(d.rowOf(row.ladderPrice) - clicked) > SAME_PRICE) continue;
      if (side && row.isLay !== (side === 'lay')) continue;
      ids.push(row.id);
    }
    return ids;
  }

  const seeded = new Set<string>();

  return {
    cancelOrders,
    releaseReservation,

    async cancelOrdersAt(ladderPrice, side) {
      const ids = ordersAt(ladderPrice, side);
      if (ids.length === 0) return;
      d.logDiag('cancel.clique', { preco: ladderPrice, ordens: ids.map(cutId) });
      await cancelThenRefresh(ids);
    },

    async cancelIds(ids, emptyText) {
      if (ids.length === 0) {
        d.toast({ title: d.texts().nadaParaCancelar, description: emptyText ?? d.texts().semOrdensAbertas });
        return;
      }
      await cancelThenRefresh(ids);
    },

    async cancelOrder(id) {
      const held = d.holdViews?.();
      hideWhileCancelling([id]);
      await cancelOrders([id], held);
      d.requestOrdersRefresh();
    },

    placementSeen(id) {
      const s = state();
      const at = own.cancelRetryAtOf(s, id);
      if (at === undefined) return;
      store.setState({ ownOrders: own.patch(s.ownOrders, id, { cancelRetryAt: undefined }) });
      const aposMs = now() - at;
      if (aposMs >= LADDER_TIMERS.cancelRetry) return;
      d.logDiag('cancel.retentativa', { id: cutId(id), aposMs });
      void cancelOrders([id]);
    },

    probePushOnly(list) {
      if (list.length === 0) return;
      const s = state();
      const t = now();
      const entries = list.map((o) => ({ id: String(o.id), confirmadaEm: s.push.porId.get(String(o.id))?.confirmadaEm ?? t }));
      const picked = pickOrdersToProbe(entries, own.probeTimes(s), t);
      if (picked.length === 0) return;
      store.setState({ ownOrders: own.patchAll(s.ownOrders, picked, { probedAt: t }) });
      for (const id of picked) {
        const held = s.push.porId.get(id)?.ordem;
        if (held && !seeded.has(id) && !state().isMyOrder(id)) {
          seeded.add(id);
          state().seedUnplacedOrder(held);
        }
        void (async () => {
          let reply: unknown = null;
          try {
            reply = await d.orderById(id);
          } catch {
            reply = null;
          }
          const truth = orderTruth(reply);
          d.logDiag('ordem.verdade', {
            id: cutId(id),
            estado: truth.estado,
            status: truth.status.slice(0, STATUS_MAX),
            casado: truth.casado,
            original: truth.original,
            voceCancelou: own.isCancelledByMe(state(), id),
          });
          if (truth.estado === 'morta') state().markDead(id);
          else if (truth.estado === 'viva') {
            const cur = state();
            const entry = cur.push.porId.get(id);
            if (!entry) return;
            const matched = Math.max(Number(entry.ordem.size_matched ?? 0) || 0, truth.casado ?? 0);
            rememberPushConfirmed(cur.push, { ...entry.ordem, size_matched: matched }, now());
            cur.touch();
          }
        })();
      }
    },
  };
}
