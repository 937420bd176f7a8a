import { describe, expect, it, vi } from 'vitest';
import { scrubText } from './scrub';
import { builderCodeOf } from './builderCode';

describe('scrubText', () => {
  it.each([
    ['a key with its prefix', `bad key 0x${'ab'.repeat(32)} given`, 'bad key … given'],
    ['a bare 64-hex run', `x=${'F'.repeat(64)};`, 'x=…;'],
    ['a longer hex run (a signature)', `sig 0x${'1'.repeat(130)}`, 'sig …'],
    ['a short hex text', 'address 0xabc123 stays', 'address 0xabc123 stays'],
  ])('removes %s', (_case, text, expected) => expect(scrubText(text)).toBe(expected));

  it('removes the header values it is given', () => {
    expect(scrubText('header POLY_PASSPHRASE=pass-phrase-1 refused', ['pass-phrase-1', undefined])).toBe(
      'header POLY_PASSPHRASE=… refused',
    );
  });
});

describe('builder code setting', () => {
  it.each([
    ['empty', '  ', `0x${'0'.repeat(64)}`, false],
    ['a 32-byte code, trimmed', ` 0x${'ab'.repeat(32)} `, `0x${'ab'.repeat(32)}`, false],
    ['a short code', '0x1234', `0x${'0'.repeat(64)}`, true],
  ])('%s', (_case, raw, expected, warns) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(builderCodeOf(raw)).toBe(expected);
    expect(warn.mock.calls.length > 0).toBe(warns);
    if (warns) expect(String(warn.mock.calls[0][0])).toMatch(/VITE_BUILDER_CODE.*0x \+ 64 hex/);
    warn.mockRestore();
  });
});
