import { describe, expect, it } from 'vitest';
import { privateKeyToAccount } from 'viem/accounts';
import { keyAccount } from './keyAccount';

const KEY_A = '0xac0974bec39a17e36ba4a6b4d238ff944bacb478cbed5efcae784d7bf4f2ff80' as const;
const KEY_B = `0x${'11'.repeat(32)}` as const;
const HASH = `0x${'ab'.repeat(32)}` as const;
const TYPED = {
  domain: { name: 'T', version: '1', chainId: 137 },
  types: { M: [{ name: 'v', type: 'uint256' }] },
  primaryType: 'M',
  message: { v: 7n },
} as const;

describe('an account of a key seen before', () => {
  it('is the library account of that key, and a key after it gets its own', async () => {
    for (const key of [KEY_A, KEY_A, KEY_B, KEY_A, KEY_B]) {
      const ours = keyAccount(key);
      const lib = privateKeyToAccount(key);
      expect([ours.address, ours.publicKey]).toEqual([lib.address, lib.publicKey]);
      expect(await ours.sign({ hash: HASH })).toBe(await lib.sign({ hash: HASH }));
      expect(await ours.signMessage({ message: 'bind' })).toBe(await lib.signMessage({ message: 'bind' }));
      expect(await ours.signTypedData(TYPED)).toBe(await lib.signTypedData(TYPED));
    }
  });

  it('refuses a key that is no key, every time', () => {
    for (let i = 0; i < 2; i++) expect(() => keyAccount(`0x${'00'.repeat(32)}`)).toThrow();
  });
});
