/**
 * Sort keys for plain names: for a name of printable ASCII, a string whose
 * code-unit order is the collator's order (base sensitivity, numbers by
 * value), so a sort of thousands of names compares short strings instead of
 * calling the collator on every comparison. Other names have no key and are
 * compared by the collator itself.
 */

import { memoByText } from '../textMemo';

/** A name's key, or null when only the collator can place it. */
export type NameKeyer = (name: string) => string | null;

const PRINTABLE = /^[\x20-\x7e]*$/;
// Digit runs longer than this are left to the collator, which splits them.
const LONGEST_NUMBER = 40;

// Names whose order checks the keys against the collator before they are used.
const PROBES = [
  '',
  'a',
  'A',
  'b',
  'Z',
  'ab',
  'a b',
  'a-b',
  'a.b',
  'a_b',
  "it's",
  'x (y)',
  'a&b',
  '$5',
  '5%',
  '1',
  '01',
  '9',
  '10',
  '0',
  '00',
  'a1',
  'a01',
  'a2',
  'a10',
  'a 10',
  'a1b',
  'a12',
  'aa',
  'ch',
  'cz',
  'i',
  'I',
  'y',
  'j',
];

/** Languages whose collation of ASCII is the root one: no letter pairs of their own, no dotless i. */
const PLAIN_LANGUAGES = new Set(['en', 'pt']);

function makeKeyer(collator: Intl.Collator): NameKeyer | null {
  const options = collator.resolvedOptions();
  if (options.sensitivity !== 'base' || !options.numeric || options.ignorePunctuation) return null;
  if (!PLAIN_LANGUAGES.has(options.locale.split('-')[0])) return null;
  // Every printable mark that is not a letter or digit, in the collator's order; marks it holds equal share a code.
  const marks: string[] = [];
  for (let c = 0x20; c < 0x7f; c++) {
    const ch = String.fromCharCode(c);
    if (!/[A-Za-z0-9]/.test(ch)) marks.push(ch);
  }
  marks.sort(collator.compare);
  const codes = new Map<string, string>();
  let code = 0x21;
  marks.forEach((ch, i) => {
    if (i > 0 && collator.compare(marks[i - 1], ch) !== 0) code++;
    codes.set(ch, String.fromCharCode(code));
  });
  // Numbers come after the marks and before the letters ('a' is 0x61).
  const numberLead = String.fromCharCode(code + 1);
  if (code + 1 >= 0x61) return null;
  // By character code: a mark's code, or undefined for letters and digits.
  const markCode: (string | undefined)[] = [];
  for (const [ch, c] of codes) markCode[ch.charCodeAt(0)] = c;
  const keyOf: NameKeyer = (name) => {
    if (!PRINTABLE.test(name)) return null;
    const s = name.toLowerCase();
    let key = '';
    // Letters are their own keys and are copied in runs; marks and numbers are written as they come.
    let run = 0;
    for (let i = 0; i < s.length;) {
      const c = s.charCodeAt(i);
      if (c >= 0x61 && c <= 0x7a) {
        i++;
        continue;
      }
      if (run < i) key += s.slice(run, i);
      if (c < 0x30 || c > 0x39) {
        key += markCode[c]!;
        run = ++i;
        continue;
      }
      // A number is ordered by its value: leading zeros do not count, then the longer is the larger.
      let start = i;
      let end = i;
      while (end < s.length && s.charCodeAt(end) >= 0x30 && s.charCodeAt(end) <= 0x39) end++;
      while (start < end - 1 && s.charCodeAt(start) === 0x30) start++;
      if (end - start > LONGEST_NUMBER) return null;
      key += numberLead + String.fromCharCode(0x30 + end - start) + s.slice(start, end);
      run = i = end;
    }
    return run === 0 ? s : run < s.length ? key + s.slice(run) : key;
  };
  const sign = (n: number) => (n < 0 ? -1 : n > 0 ? 1 : 0);
  for (const a of PROBES)
    for (const b of PROBES) {
      const ka = keyOf(a)!;
      const kb = keyOf(b)!;
      if (sign(collator.compare(a, b)) !== (ka < kb ? -1 : ka > kb ? 1 : 0)) return null;
    }
  return memoByText(KEY_MEMO_BOUND, keyOf);
}

/** Keys kept per keyer: a rebuild of the tree sorts the same titles again. */
export const KEY_MEMO_BOUND = 32_768;

const keyers = new WeakMap<Intl.Collator, NameKeyer | null>();

/** The keys for a collator's order, or null when its order is not the one the keys reproduce. */
export function nameKeyerFor(collator: Intl.Collator): NameKeyer | null {
  let keyer = keyers.get(collator);
  if (keyer === undefined) {
    keyer = makeKeyer(collator);
    keyers.set(collator, keyer);
  }
  return keyer;
}
