/**
 * Sending one order, buy or sell alike: the request built by the armed path,
 * the answer awaited for a bounded time, the timings, and the one rule that
 * sorts what came back into an acknowledgement, a refusal or an unknown
 * outcome. An order whose answer says nothing of it may be resting, so it is
 * never reported as refused and never re-sent. What a side does with each
 * (the in-flight buy, the sell reservation, its texts) stays in its hooks.
 */
import { CentralError } from '@app/central';
import { HttpError } from '@app/httpError';
import { orderRefusalText, UnreadableOrderAnswer, type OrderAnswer } from '@ladder/rest/records';
import type { LadderClock } from '@ladder/state/timers';
import { freshTickSize, resnapToTick, tickChanged } from './tick';

export const ORDER_ANSWER_TIMEOUT_MS = 10_000;

/**
 * The answer never came, or came in a form that says nothing of the order: no
 * answer, a gateway's 5xx (the order may be resting behind it), a 2xx that is
 * not an order answer. Only a 4xx, with the exchange's text, is a refusal.
 */
export function isUnknownOutcome(e: unknown): boolean {
  if (e instanceof UnreadableOrderAnswer) return true;
  if (e instanceof HttpError || e instanceof CentralError) {
    return e.status === 0 || (e.status >= 200 && e.status < 300) || e.status >= 500;
  }
  return false;
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** What became of an order handed over for sending within the wait for its answer. */
export type SendOutcome = { kind: 'answer'; answer: OrderAnswer } | { kind: 'error'; error: unknown } | { kind: 'timeout' };

/** Races the sending against the time-out on the window's clock; the sending itself is never aborted. */
export function boundedAnswer(sending: Promise<OrderAnswer>, clock: LadderClock, timeoutMs: number): Promise<SendOutcome> {
  return new Promise<SendOutcome>((resolve) => {
    const timer = clock.set(() => resolve({ kind: 'timeout' }), timeoutMs);
    sending.then(
      (answer) => {
        clock.clear(timer);
        resolve({ kind: 'answer', answer });
      },
      (error) => {
        clock.clear(timer);
        resolve({ kind: 'error', error });
      },
    );
  });
}

export interface SendTimings {
  msDoClique: number;
  msAssinando: number;
  msNaRede: number;
}

/** How one side handles each way a send ends; the hooks' results are the send's result. */
export interface OrderSend<R> {
  clock: LadderClock;
  timeoutMs: number;
  /** When the trader clicked. */
  clickAt: number;
  /** The text of a refusal that gives none. */
  refusalFallback: string;
  /** Builds the request by the armed path; throws before anything is sent. */
  prepare(): Promise<() => Promise<OrderAnswer>>;
  /** The order was taken; `late` when its answer came after the wait ended. */
  acknowledged(answer: OrderAnswer, timings: SendTimings, late: boolean): R;
  /** The order was refused or never sent; `retries` is false for a refusal after the wait ended. */
  refused(text: string, retries: boolean): Promise<R>;
  /** Nothing says what became of the order: it may be live or filled. */
  outcomeUnknown(sentAt: number): R;
}

export async function sendOrder<R>(o: OrderSend<R>): Promise<R> {
  const { clock } = o;
  const prepStart = clock.now();
  let run: () => Promise<OrderAnswer>;
  try {
    run = await o.prepare();
  } catch (e) {
    // Nothing was sent: missing secrets, an unknown tick, a signature that does not build.
    return o.refused(errorText(e), true);
  }
  const sentAt = clock.now();
  let sending: Promise<OrderAnswer>;
  try {
    sending = run();
  } catch (e) {
    sending = Promise.reject(e);
  }
  const outcome = await boundedAnswer(sending, clock, o.timeoutMs);
  const timings = (): SendTimings => ({
    msDoClique: clock.now() - o.clickAt,
    msAssinando: sentAt - prepStart,
    msNaRede: clock.now() - sentAt,
  });
  if (outcome.kind === 'timeout' || (outcome.kind === 'error' && isUnknownOutcome(outcome.error))) {
    const result = o.outcomeUnknown(sentAt);
    // Whatever came later is read once, without a retry: the hook's record stays until then.
    sending.then(
      (answer) => {
        const text = orderRefusalText(answer, o.refusalFallback);
        if (text === null) o.acknowledged(answer, timings(), true);
        else void o.refused(text, false);
      },
      (error) => {
        if (!isUnknownOutcome(error)) void o.refused(errorText(error), false);
      },
    );
    return result;
  }
  if (outcome.kind === 'error') return o.refused(errorText(outcome.error), true);
  const text = orderRefusalText(outcome.answer, o.refusalFallback);
  if (text !== null) return o.refused(text, true);
  return o.acknowledged(outcome.answer, timings(), false);
}

export interface TickRetry {
  token: string;
  price: number;
  tick: number;
  side: 'BUY' | 'SELL';
  bookSnapshot(token: string, fresh: boolean): Promise<{ tick_size: string }>;
  logRefusal(data: { tickUsado: number; tickAgora: number | null; preco: number; novoPreco: number | null }): void;
}

/**
 * After a tick refusal: the price on the market's fresh tick (a buy moves
 * down, a sell up), or null when the tick did not change or cannot be read.
 */
export async function priceOnNewTick(r: TickRetry): Promise<{ price: number; tick: number } | null> {
  const tickAgora = await freshTickSize(r.token, r.bookSnapshot);
  const novoPreco = tickAgora !== null ? resnapToTick(r.price, tickAgora, r.side) : null;
  r.logRefusal({ tickUsado: r.tick, tickAgora, preco: r.price, novoPreco });
  if (tickAgora === null || !tickChanged(r.tick, tickAgora) || novoPreco === null) return null;
  return { price: novoPreco, tick: tickAgora };
}
