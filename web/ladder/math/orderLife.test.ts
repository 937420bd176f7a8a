import { nextOrderStatus, type OrderLifeEvent, type OrderLifeStatus } from './orderLife';

const sent: OrderLifeEvent = { kind: 'sent' };
const ack: OrderLifeEvent = { kind: 'acknowledged' };
const partial: OrderLifeEvent = { kind: 'matched', full: false };
const full: OrderLifeEvent = { kind: 'matched', full: true };
const cancelAsked: OrderLifeEvent = { kind: 'cancelRequested' };
const cancelDone: OrderLifeEvent = { kind: 'cancelVerdict', cancelled: true };
const cancelFailed: OrderLifeEvent = { kind: 'cancelVerdict', cancelled: false };

describe('nextOrderStatus', () => {
  it.each<[string, OrderLifeStatus | null, OrderLifeEvent, OrderLifeStatus | null]>([
    ['a sent order is in flight', null, sent, 'inFlight'],
    ['sending again changes nothing known', 'resting', sent, 'resting'],
    ['an accepting answer rests it', 'inFlight', ack, 'resting'],
    ['a refusal ends it', 'inFlight', { kind: 'refused' }, 'dead'],
    ['an unknown outcome keeps it in flight', 'inFlight', { kind: 'outcomeUnknown' }, 'inFlight'],
    ['a placement before the answer rests it', 'inFlight', { kind: 'placed' }, 'resting'],
    ['the answer after the placement keeps it resting', 'resting', ack, 'resting'],
    ['a reading that lists an unanswered order rests it', 'inFlight', { kind: 'listed' }, 'resting'],
    ['a reading of an order unknown until now rests it', null, { kind: 'listed' }, 'resting'],
    ['a partial match of an unanswered order rests it', 'inFlight', partial, 'resting'],
    ['a partial match keeps a cancelling order cancelling', 'cancelling', partial, 'cancelling'],
    ['a full match fills it', 'resting', full, 'filled'],
    ['a full match fills it even mid-cancel', 'cancelling', full, 'filled'],
    ['a full match proven by the answer fills it', 'inFlight', full, 'filled'],
    ['a cancel request', 'resting', cancelAsked, 'cancelling'],
    ['a cancel verdict that it is done ends it', 'cancelling', cancelDone, 'dead'],
    ['a failed cancel puts it back to resting', 'cancelling', cancelFailed, 'resting'],
    ['a failed cancel of an order not being cancelled changes nothing', 'resting', cancelFailed, 'resting'],
    ['a list read before the cancel keeps it cancelling', 'cancelling', { kind: 'listed' }, 'cancelling'],
    ['the exchange cancelling it ends it', 'resting', { kind: 'cancelled' }, 'dead'],
    ['it is over however it ended', 'resting', { kind: 'over' }, 'dead'],
    ['a filled order stays filled when marked over', 'filled', { kind: 'over' }, 'filled'],
    ['a late placement does not bring a dead order back', 'dead', { kind: 'placed' }, 'dead'],
    ['a late answer does not bring a dead order back', 'dead', ack, 'dead'],
    ['a list read before the fill does not reopen it', 'filled', { kind: 'listed' }, 'filled'],
    ['a late cancel verdict leaves a filled order filled', 'filled', cancelDone, 'filled'],
    ['an unknown order stays unknown when nothing places it', null, { kind: 'outcomeUnknown' }, null],
  ])('%s', (_case, from, event, to) => {
    expect(nextOrderStatus(from, event)).toBe(to);
  });

  it('ends in one status whatever order the answer, the placement, the reading and the fill come in', () => {
    const news: OrderLifeEvent[] = [ack, { kind: 'placed' }, { kind: 'listed' }, full];
    const orders = (xs: OrderLifeEvent[]): OrderLifeEvent[][] =>
      xs.length <= 1 ? [xs] : xs.flatMap((x, i) => orders([...xs.slice(0, i), ...xs.slice(i + 1)]).map((rest) => [x, ...rest]));
    const ends = new Set(orders(news).map((seq) => seq.reduce<OrderLifeStatus | null>(nextOrderStatus, 'inFlight')));
    expect([...ends]).toEqual(['filled']);
  });
});
