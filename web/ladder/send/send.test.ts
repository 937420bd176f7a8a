import { HttpError } from '@app/httpError';
import { EXCHANGE_ACCEPTANCES, EXCHANGE_REFUSALS, refusalOf, UNKNOWN_OUTCOME_SENDS } from '@ladder/rest/orderAnswerCases';
import { readOrderAnswer, type OrderAnswer } from '@ladder/rest/records';
import { systemClock } from '@ladder/state/timers';
import { priceOnNewTick, sendOrder } from './send';

// One send for buys and sells: how each way an answer ends is sorted, the same for both sides.
const SIDES = ['BUY', 'SELL'] as const;
const hang = () => new Promise<never>(() => {});

function run(side: (typeof SIDES)[number], answer: () => Promise<OrderAnswer>, prepare?: () => Promise<never>) {
  const calls: string[] = [];
  const result = sendOrder<string>({
    clock: systemClock,
    timeoutMs: 10_000,
    clickAt: Date.now(),
    refusalFallback: `${side} refused`,
    prepare: prepare ?? (async () => answer),
    acknowledged: (a, timings, late) => {
      calls.push(`ack${late ? ' late' : ''} ${a.status ?? ''} ${timings.msNaRede >= 0 ? 'timed' : ''}`.trim());
      return 'ok';
    },
    refused: async (text, retries) => {
      calls.push(`refused${retries ? '' : ' late'}: ${text}`);
      return 'recusada';
    },
    outcomeUnknown: () => {
      calls.push('unknown');
      return 'incerta';
    },
  });
  return { result, calls };
}

beforeEach(() => vi.useFakeTimers({ now: 1_000_000 }));
afterEach(() => vi.useRealTimers());

describe.each(SIDES)('sendOrder, %s', (side) => {
  it.each([
    ['a resting answer', async () => readOrderAnswer(EXCHANGE_ACCEPTANCES.live), 'ok', ['ack live timed']],
    ['a matched answer', async () => readOrderAnswer(EXCHANGE_ACCEPTANCES.matched), 'ok', ['ack matched timed']],
    ['success false without a text', async () => readOrderAnswer({ success: false }), 'recusada', [`refused: ${side} refused`]],
    ...EXCHANGE_REFUSALS.map(
      ([name, raw]) =>
        [name, async () => refusalOf(raw), 'recusada', [`refused: ${String(raw.body.error ?? raw.body.errorMsg)}`]] as const,
    ),
    ...UNKNOWN_OUTCOME_SENDS.map(([name, answer]) => [name, answer, 'incerta', ['unknown']] as const),
  ] as const)('%s', async (_name, answer, want, calls) => {
    const s = run(side, answer);
    expect(await s.result).toBe(want);
    expect(s.calls).toEqual(calls);
  });

  it('nothing sent when the request cannot be built: a refusal that may retry', async () => {
    const s = run(side, hang, async () => Promise.reject(new Error('no key')));
    expect(await s.result).toBe('recusada');
    expect(s.calls).toEqual(['refused: no key']);
  });

  it.each([
    [
      'an answer',
      (a: { resolve: (x: OrderAnswer) => void }) => a.resolve({ success: true, orderID: '0x1', status: 'live' }),
      ['unknown', 'ack late live timed'],
    ],
    [
      'a refusal',
      (a: { reject: (e: unknown) => void }) => a.reject(new HttpError(400, 'invalid tick size')),
      ['unknown', 'refused late: invalid tick size'],
    ],
    ['a gateway 503', (a: { reject: (e: unknown) => void }) => a.reject(new HttpError(503, 'Service Unavailable')), ['unknown']],
  ] as const)(
    'after 10 s without an answer the outcome is unknown; %s later is read once, without a retry',
    async (_n, settle, calls) => {
      let answer!: { resolve: (x: OrderAnswer) => void; reject: (e: unknown) => void };
      const s = run(side, () => new Promise<OrderAnswer>((resolve, reject) => (answer = { resolve, reject })));
      await vi.advanceTimersByTimeAsync(9_999);
      expect(s.calls).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(await s.result).toBe('incerta');
      settle(answer);
      await vi.advanceTimersByTimeAsync(0);
      expect(s.calls).toEqual(calls);
    },
  );
});

describe('priceOnNewTick', () => {
  it.each([
    ['BUY', 0.523, 0.52],
    ['SELL', 0.523, 0.53],
  ] as const)('a %s at %s moves onto the new tick at %s, never to the worse side', async (side, price, want) => {
    const logged: unknown[] = [];
    const moved = await priceOnNewTick({
      token: 'T',
      price,
      tick: 0.001,
      side,
      bookSnapshot: async () => ({ tick_size: '0.01' }),
      logRefusal: (d) => logged.push(d),
    });
    expect(moved).toEqual({ price: want, tick: 0.01 });
    expect(logged).toEqual([{ tickUsado: 0.001, tickAgora: 0.01, preco: price, novoPreco: want }]);
  });

  it.each([
    ['the tick did not change', async () => ({ tick_size: '0.001' })],
    ['the snapshot fails', async () => Promise.reject(new Error('down'))],
  ])('none when %s', async (_n, bookSnapshot) => {
    expect(
      await priceOnNewTick({ token: 'T', price: 0.523, tick: 0.001, side: 'BUY', bookSnapshot, logRefusal: () => {} }),
    ).toBeNull();
  });
});
