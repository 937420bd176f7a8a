/**
 * Order amounts in integer units of 10^-6, computed on decimal digits: a
 * price and a size are read from their shortest decimal text and never
 * multiplied as binary floats.
 */
import type { OrderSide } from './signingTypes';

export const TICK_SIZES = ['0.1', '0.01', '0.005', '0.0025', '0.001', '0.0001'] as const;
export type TickSize = (typeof TICK_SIZES)[number];

/** Rounding digits of price, size and amount per tick size. */
export const ROUNDING: Record<TickSize, { price: number; size: number; amount: number }> = {
  '0.1': { price: 1, size: 2, amount: 3 },
  '0.01': { price: 2, size: 2, amount: 4 },
  '0.005': { price: 3, size: 2, amount: 5 },
  '0.0025': { price: 4, size: 2, amount: 6 },
  '0.001': { price: 3, size: 2, amount: 5 },
  '0.0001': { price: 4, size: 2, amount: 6 },
};

const UNIT_DIGITS = 6;

export function matchTickSize(tick: number): TickSize {
  const found = TICK_SIZES.find((t) => Math.abs(Number(t) - tick) <= 1e-9);
  if (!found) throw new Error(`Tick de mercado desconhecido (${tick}) — a ordem não foi enviada`);
  return found;
}

/** A non-negative decimal as digits over a power of ten. */
interface Dec {
  units: bigint;
  scale: number;
}

/** The number's shortest decimal text, read exactly (exponent forms included). */
export function decimalOf(n: number): Dec {
  if (!Number.isFinite(n) || n < 0) throw new Error(`valor inválido para a ordem (${n})`);
  const [mantissa, expText] = String(n).split('e');
  const exp = Number(expText ?? 0);
  const [intPart, fracPart = ''] = mantissa.split('.');
  let scale = fracPart.length - exp;
  let digits = intPart + fracPart;
  if (scale < 0) {
    digits += '0'.repeat(-scale);
    scale = 0;
  }
  return trim({ units: BigInt(digits), scale });
}

function trim(d: Dec): Dec {
  let { units, scale } = d;
  while (scale > 0 && units % 10n === 0n) {
    units /= 10n;
    scale -= 1;
  }
  return { units, scale };
}

const pow10 = (k: number) => 10n ** BigInt(k);

function roundDown(d: Dec, digits: number): Dec {
  if (d.scale <= digits) return d;
  return trim({ units: d.units / pow10(d.scale - digits), scale: digits });
}

function roundUp(d: Dec, digits: number): Dec {
  if (d.scale <= digits) return d;
  const div = pow10(d.scale - digits);
  const q = d.units / div;
  return trim({ units: d.units % div === 0n ? q : q + 1n, scale: digits });
}

function roundHalfUp(d: Dec, digits: number): Dec {
  if (d.scale <= digits) return d;
  const div = pow10(d.scale - digits);
  const q = d.units / div;
  return trim({ units: 2n * (d.units % div) >= div ? q + 1n : q, scale: digits });
}

function times(a: Dec, b: Dec): Dec {
  return trim({ units: a.units * b.units, scale: a.scale + b.scale });
}

function toUnits(d: Dec): bigint {
  return d.units * pow10(UNIT_DIGITS - d.scale);
}

export interface OrderAmounts {
  makerAmount: string;
  takerAmount: string;
}

/**
 * Maker and taker amounts of an order: shares rounded down to the size
 * digits, the price rounded half-up to the price digits, the money their
 * exact product kept within the amount digits.
 */
export function orderAmounts(side: OrderSide, size: number, price: number, tick: TickSize): OrderAmounts {
  const r = ROUNDING[tick];
  const p = roundHalfUp(decimalOf(price), r.price);
  const shares = roundDown(decimalOf(size), r.size);
  let money = times(shares, p);
  if (money.scale > r.amount) {
    money = roundUp(money, r.amount + 4);
    if (money.scale > r.amount) money = roundDown(money, r.amount);
  }
  const [maker, taker] = side === 'BUY' ? [money, shares] : [shares, money];
  return { makerAmount: toUnits(maker).toString(), takerAmount: toUnits(taker).toString() };
}
