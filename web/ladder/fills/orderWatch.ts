/**
 * Diagnostics about the trader's orders while they rest: a placement the
 * market feed never showed (and the resynchronisation it asks for), and the
 * verdicts on an unmatched remainder.
 */
import { cutId } from '@app/diag';
import { SIZE_EPSILON } from '@ladder/math/constants';
import { remainingShares } from '@ladder/math/numbers';
import * as own from '@ladder/state/ownOrders';
import type { TimerHandle } from '@ladder/state/timers';
import { LADDER_TIMERS } from '@ladder/state/timers';
import type { BookingDeps } from './bookingTypes';
import { remainderReason } from './eventFields';
import '@ladder/diagTags';

export function createOrderWatch(d: BookingDeps) {
  const { store, clock } = d;
  const st = () => store.getState();
  const now = () => clock.now();
  let muteTimer: TimerHandle | null = null;
  let lastResync = -Infinity;

  function bookMuteCheck(orderId: string, side: 'BUY' | 'SELL', price: number) {
    if (muteTimer != null) return;
    muteTimer = clock.set(() => {
      muteTimer = null;
      const s = st();
      if (own.isDead(s, orderId) || own.countedOf(s, orderId) > SIZE_EPSILON) return;
      if (!d.bookLive() || d.bookHasSize(side, price)) return;
      d.logDiag('book.mudo', { id: cutId(orderId), lado: side, preco: price, book: d.bookEventCounters() });
      if (now() - lastResync >= 30_000) {
        lastResync = now();
        d.ressincronizar();
      }
    }, LADDER_TIMERS.bookMuteCheck);
  }

  function checkRemainder(orderId: string, original: number, matched: number) {
    const s = st();
    if (!(remainingShares(original, matched) > SIZE_EPSILON) || own.isWatchingRemainder(s, orderId)) return;
    store.setState({ ownOrders: own.watchRemainder(s.ownOrders, orderId) });
    LADDER_TIMERS.remainderVerdicts.forEach((ms, i) => {
      clock.set(() => {
        const c = st();
        const counted = own.countedOf(c, orderId);
        const naLista = c.serverOrders.some((o) => String(o.id) === orderId);
        const voceCancelou = own.isCancelledByMe(c, orderId);
        const flags = {
          encheu: counted >= original - SIZE_EPSILON,
          voceCancelou,
          venueCancelou: own.isDead(c, orderId) && !voceCancelou,
          naLista,
        };
        d.logDiag('resto.veredito', {
          id: cutId(orderId),
          pedido: original,
          casado: matched,
          resto: remainingShares(original, matched),
          casadoAgora: counted,
          restoAgora: remainingShares(original, counted),
          encheu: flags.encheu,
          [i === 0 ? 'naListaEm6s' : 'naListaEm20s']: naLista,
          venueMatou: flags.venueCancelou,
          voceCancelou,
          motivo: remainderReason(flags),
          apos: ms,
        });
      }, ms);
    });
  }

  return {
    bookMuteCheck,
    checkRemainder,
    stop() {
      if (muteTimer != null) clock.clear(muteTimer);
      muteTimer = null;
    },
  };
}

export type OrderWatch = ReturnType<typeof createOrderWatch>;
