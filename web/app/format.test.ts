import * as format from '@app/format';
import { FORMAT_CASES } from './formatCases';

describe('formatters', () => {
  it.each(FORMAT_CASES.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    localStorage.setItem('velatrix_lang', JSON.stringify({ lang: c.lang ?? 'pt' }));
    expect(c.run(format)).toBe(c.want);
  });

  it('formatAge defaults to the clock', () => {
    expect(format.formatAge(Date.now() / 1000 - 125)).toBe('2m');
  });
});
