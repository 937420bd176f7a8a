/**
 * The formatter cases that both the unit tests and the browser test run, so
 * one table checks the same behaviour in Node's and in Chromium's Intl.
 */
import type * as Format from './format';

export interface FormatCase {
  name: string;
  /** Language stored before the call, for the locale-dependent formatters. */
  lang?: 'pt' | 'en';
  run: (f: typeof Format) => string;
  want: string;
}

const NOW = 1_700_000_000;

export const FORMAT_CASES: readonly FormatCase[] = [
  { name: 'formatVolume 0', run: (f) => f.formatVolume(0), want: '' },
  { name: 'formatVolume -3', run: (f) => f.formatVolume(-3), want: '' },
  { name: 'formatVolume NaN', run: (f) => f.formatVolume(NaN), want: '' },
  { name: 'formatVolume Infinity', run: (f) => f.formatVolume(Infinity), want: '' },
  { name: 'formatVolume 0.4', run: (f) => f.formatVolume(0.4), want: '0' },
  { name: 'formatVolume 2.5', run: (f) => f.formatVolume(2.5), want: '3' },
  { name: 'formatVolume 9999.4', run: (f) => f.formatVolume(9_999.4), want: '9999' },
  { name: 'formatVolume 9999.5', run: (f) => f.formatVolume(9_999.5), want: '9.999K' },
  { name: 'formatVolume 10000', run: (f) => f.formatVolume(10_000), want: '10.00K' },
  { name: 'formatVolume 123456', run: (f) => f.formatVolume(123_456), want: '123.5K' },
  { name: 'formatVolume 999949', run: (f) => f.formatVolume(999_949), want: '999.9K' },
  { name: 'formatVolume 999950', run: (f) => f.formatVolume(999_950), want: '1.000M' },
  { name: 'formatVolume 1234567', run: (f) => f.formatVolume(1_234_567), want: '1.235M' },
  { name: 'formatVolume 12345678901', run: (f) => f.formatVolume(12_345_678_901), want: '12346M' },
  { name: 'formatCompact 999', run: (f) => f.formatCompact(999), want: '999' },
  { name: 'formatCompact 1000', run: (f) => f.formatCompact(1_000), want: '1.0K' },
  { name: 'formatCompact 999999', run: (f) => f.formatCompact(999_999), want: '1000.0K' },
  { name: 'formatCompact 1000000', run: (f) => f.formatCompact(1_000_000), want: '1.0M' },
  { name: 'formatCompact -5000', run: (f) => f.formatCompact(-5_000), want: '-5000' },
  { name: 'formatInteger pt-BR', lang: 'pt', run: (f) => f.formatInteger(1_234_567.891), want: '1.234.568' },
  { name: 'formatInteger en-US', lang: 'en', run: (f) => f.formatInteger(1_234_567.891), want: '1,234,568' },
  { name: 'formatInteger half up', lang: 'en', run: (f) => f.formatInteger(-2.5), want: '-2' },
  { name: 'formatInteger no negative zero', lang: 'pt', run: (f) => f.formatInteger(-0.4), want: '0' },
  { name: 'formatDepth 9999.6 pt-BR', lang: 'pt', run: (f) => f.formatDepth(9_999.6), want: '10.000' },
  { name: 'formatDepth 10000', lang: 'pt', run: (f) => f.formatDepth(10_000), want: '10.0K' },
  { name: 'formatUsd 1234.5', run: (f) => f.formatUsd(1_234.5), want: '$1235' },
  { name: 'formatUsd -1500', run: (f) => f.formatUsd(-1_500), want: '-$1500' },
  { name: 'formatUsd -0.001', run: (f) => f.formatUsd(-0.001), want: '-$0.00' },
  { name: 'formatUsd 0 with plus', run: (f) => f.formatUsd(0, true), want: '+$0.00' },
  { name: 'formatUsd 999.999', run: (f) => f.formatUsd(999.999), want: '$1000.00' },
  { name: 'formatUsd 12.5 with plus', run: (f) => f.formatUsd(12.5, true), want: '+$12.50' },
  { name: 'signClass 0.004', run: (f) => f.signClass(0.004), want: 'flat' },
  { name: 'signClass -0.005', run: (f) => f.signClass(-0.005), want: 'dn' },
  { name: 'signClass 0.009 tolerance 0.01', run: (f) => f.signClass(0.009, 0.01), want: 'flat' },
  { name: 'signClass 0.005', run: (f) => f.signClass(0.005), want: 'up' },
  { name: 'signClass null', run: (f) => f.signClass(null), want: 'flat' },
  { name: 'signClass NaN', run: (f) => f.signClass(NaN), want: 'dn' },
  { name: 'formatAge 59.9 s ago', run: (f) => f.formatAge(NOW - 59.9, NOW), want: '59s' },
  { name: 'formatAge 60 s ago', run: (f) => f.formatAge(NOW - 60, NOW), want: '1m' },
  { name: 'formatAge 3600 s ago', run: (f) => f.formatAge(NOW - 3_600, NOW), want: '1h' },
  { name: 'formatAge 86400 s ago', run: (f) => f.formatAge(NOW - 86_400, NOW), want: '1d' },
  { name: 'formatAge future', run: (f) => f.formatAge(NOW + 30, NOW), want: '0s' },
  { name: 'formatAge 0', run: (f) => f.formatAge(0, NOW), want: '' },
  { name: 'formatAge none', run: (f) => f.formatAge(undefined, NOW), want: '' },
];
