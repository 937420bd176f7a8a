import { BUILDER_CODE as CONFIGURED } from '@app/endpoints';

const ZERO32 = `0x${'0'.repeat(64)}`;

function builderCodeOf(raw: string): string {
  const text = raw.trim();
  if (text === '') return ZERO32;
  if (/^0x[0-9a-fA-F]{64}$/.test(text)) return text;
  console.warn('VITE_BUILDER_CODE: esperado 0x + 64 hex; as ordens seguem sem código de atribuição');
  return ZERO32;
}

/** The order-attribution code of this build, or 32 zero bytes. */
export const BUILDER_CODE = builderCodeOf(CONFIGURED);
export { builderCodeOf };
