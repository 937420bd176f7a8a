/** Entry of the browser test's bundle: runs every formatter case in the page. */
import * as format from './format';
import { FORMAT_CASES } from './formatCases';

export function runAll(): Record<string, string> {
  const out: Record<string, string> = {};
  for (const c of FORMAT_CASES) {
    localStorage.setItem('velatrix_lang', JSON.stringify({ lang: c.lang ?? 'pt' }));
    out[c.name] = c.run(format);
  }
  return out;
}
