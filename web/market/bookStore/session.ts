/**
 * The book's socket session: opening the market socket for a connect, its
 * subscription and keep-alive, the silence watchdog that closes a mute socket,
 * and the reconnect with back-off. What arrives goes to the sync.
 */
import { DIRECT_KEEPALIVE, INDIRECT_KEEPALIVE, readMarketFrame, subscriptionFrame } from '@market/marketSocket';
import { OPEN, errText, freshWatchdog, stopSocketTimers, transporte, type BookContext, type Epoch } from './context';
import type { BookSocket } from './types';
import type { BookSync } from './sync';

export function createBookSession(ctx: BookContext, sync: BookSync): { openFor(e: Epoch): void } {
  const { deps, T, clock, log, get, set, live } = ctx;
  const { receive, takeSnapshot, verify } = sync;
  const now = () => clock.now();

  function watchdogTick(e: Epoch) {
    if (!live(e)) return;
    const w = e.watchdog;
    const t = now();
    if (w.mudoDesde != null && ctx.lastBatchAt != null && ctx.lastBatchAt > w.mudoDesde) {
      log('book.voltou', { mudoPorMs: ctx.lastBatchAt - w.mudoDesde, eventos: ctx.eventos });
      e.watchdog = freshWatchdog();
      return;
    }
    if (!e.ws || e.ws.readyState !== OPEN) {
      e.watchdog = freshWatchdog();
      return;
    }
    if (ctx.lastBatchAt == null) return;
    const silence = t - ctx.lastBatchAt;
    if (silence >= T.silenceCureMs && (e.lastCureAt == null || t - e.lastCureAt >= T.cureGapMs)) {
      e.lastCureAt = t;
      log('book.silencio.cura', {
        mudoHaMs: silence,
        eventos: ctx.eventos,
        transporte: transporte(e),
        fotoEmVoo: e.snapshotInFlight,
      });
      e.ws.close(4000, 'book mudo');
      return;
    }
    if (w.mudoDesde == null && silence >= T.silenceLogMs) {
      w.mudoDesde = ctx.lastBatchAt;
      w.ultimaLinhaEm = t;
      log('book.silencio', { tipo: 'comecou', mudoHaMs: silence, eventos: ctx.eventos, status: get().bookStatus });
    } else if (w.mudoDesde != null && t - w.ultimaLinhaEm >= T.silenceRepeatMs) {
      w.ultimaLinhaEm = t;
      log('book.silencio', { tipo: 'segue', mudoHaMs: silence, eventos: ctx.eventos, status: get().bookStatus });
    }
  }

  function scheduleReconnect(e: Epoch) {
    if (!live(e) || ctx.timers.reconnect) {
      log('book.reconexao.ignorada', { sessaoViva: live(e), timerPendente: ctx.timers.reconnect != null });
      return;
    }
    const k = e.attempt;
    const emMs = Math.min(T.reconnectMaxMs, T.reconnectBaseMs * 2 ** k) + ctx.random() * T.reconnectJitterMs;
    log('book.reconecta.em', { tentativa: k, emMs: Math.round(emMs) });
    if (k >= T.toastFromAttempt && !e.toastShown) {
      e.toastShown = true;
      const tx = deps.texts();
      e.toast?.({ title: tx.desconectado, description: tx.desconectadoAjuda, variant: 'destructive' });
    }
    e.attempt += 1;
    ctx.timers.reconnect = clock.set(() => {
      ctx.timers.reconnect = null;
      if (live(e)) openFor(e);
    }, emMs);
  }

  function openFor(e: Epoch) {
    log('book.abrindo', { transporte: transporte(e), tentativa: e.attempt });
    let ws: BookSocket;
    try {
      ws = deps.openSocket(deps.socketUrl(e.route, e.token), [e.token]);
    } catch (err) {
      log('book.falhou.construtor', { erro: errText(err, 120) });
      scheduleReconnect(e);
      return;
    }
    e.ws = ws;
    set({ ws, bookStatus: 'connecting' });
    let opened = false;
    const send = (text: string) => {
      try {
        ws.send(text);
      } catch {
        // the close handler takes over
      }
    };

    ws.onopen = () => {
      if (!live(e) || e.ws !== ws) {
        ws.close();
        return;
      }
      opened = true;
      log('book.aberto', { transporte: transporte(e), apos: e.attempt, reabertura: e.openedBefore });
      e.attempt = 0;
      e.toastShown = false;
      set({ isConnected: true });
      if (e.route === 'direct') send(subscriptionFrame([e.token]));
      stopSocketTimers(ctx);
      const ping = e.route === 'direct' ? DIRECT_KEEPALIVE : INDIRECT_KEEPALIVE;
      ctx.timers.keepAlive = clock.every(() => {
        if (ws.readyState === OPEN) send(ping);
      }, T.keepAliveMs);
      ctx.timers.watchdog = clock.every(() => watchdogTick(e), T.watchdogTickMs);
      const first = !e.openedBefore;
      e.openedBefore = true;
      if (first) {
        ctx.timers.verify = clock.every(() => {
          if (live(e) && e.route === 'direct' && now() - e.lastSnapshotAt >= T.verifyEveryMs) void verify(e, 'relogio');
        }, T.verifyEveryMs);
        const tx = deps.texts();
        e.toast?.({ title: tx.conectado, description: tx.conectadoAjuda });
      }
      void takeSnapshot(e, first ? 'inicial' : 'ressync');
    };

    ws.onmessage = (ev) => {
      if (!live(e) || e.ws !== ws) return;
      receive(e, readMarketFrame(String(ev.data), e.route, e.token));
    };

    ws.onclose = (ev) => {
      const ours = live(e) && e.ws === ws;
      if (ours) {
        stopSocketTimers(ctx);
        e.watchdog = freshWatchdog();
      }
      log('book.fechou', {
        codigo: ev.code,
        motivo: String(ev.reason ?? '').slice(0, 80),
        limpo: ev.wasClean,
        chegouAbrir: opened,
        transporte: transporte(e),
        nossaSessao: ours,
      });
      if (!ours) return;
      set({ isConnected: false, bookStatus: 'connecting' });
      scheduleReconnect(e);
    };

    ws.onerror = () => {
      // the close handler follows every error
    };
  }

  return { openFor };
}
