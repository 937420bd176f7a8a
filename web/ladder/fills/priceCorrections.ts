/**
 * Fills booked at an order's limit before its trade told the real price: the
 * shares waiting for it, and the average or realized figure moved once it is
 * known.
 */
import { cutId } from '@app/diag';
import { correctedAverage, priceCorrection } from '@ladder/math/averages';
import { bookShows, repriceBooked, sideIn } from '@ladder/math/booked';
import { SIZE_EPSILON } from '@ladder/math/constants';
import type { LadderPosition } from '@ladder/math/records';
import * as own from '@ladder/state/ownOrders';
import type { BookingDeps } from './bookingTypes';
import { avgKey, sideOfToken, sizeKey } from './eventFields';
import '@ladder/diagTags';

export function createPriceCorrections(d: BookingDeps) {
  const { store } = d;
  const st = () => store.getState();
  const sideOf = (token: string) => sideOfToken(store, token);

  function addCorrection(orderId: string, qty: number, price: number) {
    if (!(qty > SIZE_EPSILON)) return;
    const s = st();
    const cur = own.priceCorrectionOf(s, orderId);
    const next = cur ? { qty: cur.qty + qty, price: cur.price } : { qty, price };
    store.setState({ ownOrders: own.patch(s.ownOrders, orderId, { priceCorrection: next }) });
  }

  function applyCorrection(orderId: string, token: string, side: 'BUY' | 'SELL', qty: number, realPrice: number) {
    const s = st();
    const cur = own.priceCorrectionOf(s, orderId);
    if (!cur || !(cur.qty > SIZE_EPSILON)) return;
    const c = Math.min(qty, cur.qty);
    const left = cur.qty - c;
    const rest = left > SIZE_EPSILON ? { ...cur, qty: left } : undefined;
    store.setState({ ownOrders: own.patch(s.ownOrders, orderId, { priceCorrection: rest }) });
    const which = sideOf(token);
    if (Math.abs(realPrice - cur.price) < 1e-9 || !which) return;
    const ajuste = priceCorrection(c, cur.price, realPrice);
    d.logDiag('preco.corrigido', { id: cutId(orderId), lado: side, cotas: c, limite: cur.price, real: realPrice, ajuste });
    if (side === 'BUY') {
      const pos = st().position;
      if (pos && pos[sizeKey(which)] > 0) {
        const book = st().booked[which];
        const shows = bookShows(book, sideIn(pos, which));
        const next = { ...pos, [avgKey(which)]: correctedAverage(pos[sizeKey(which)], pos[avgKey(which)], ajuste) };
        if (book && shows) {
          store.setState({ booked: { ...st().booked, [which]: repriceBooked(book, orderId, c, cur.price, realPrice) } });
        }
        st().setPosition(next);
        retargetHold(next);
      }
    } else {
      store.setState({ realized: st().realized + ajuste });
      d.markLocalRealized();
    }
  }

  /** A hold keeps showing what the window booked, so a correction moves the held position too. */
  function retargetHold(pos: LadderPosition) {
    const h = st().hold;
    if (h) store.setState({ hold: { ...h, pos } });
  }

  return { addCorrection, applyCorrection };
}

export type PriceCorrections = ReturnType<typeof createPriceCorrections>;
