/**
 * Library error texts can quote what they were given: a key, a signature, a
 * header. Before such a text is logged or carried in an error, every run of
 * 64 or more hexadecimal digits and every given secret value is cut out.
 */
const LONG_HEX = /(0x)?[0-9a-fA-F]{64,}/g;

export function scrubText(text: string, secrets: readonly (string | undefined)[] = []): string {
  let out = text;
  for (const s of secrets) if (s && s.length >= 4) out = out.split(s).join('…');
  return out.replace(LONG_HEX, '…');
}
