import { beforeEach, describe, expect, it } from 'vitest';
import { installFakeVault, type FakeVault } from './testing/fakeVault';
import { armSigningKey, clearSigningKey, getL2Creds, getSigningKey, patchL2Creds } from './vault';

const HEX64 = 'ab'.repeat(32);
let vault: FakeVault;
beforeEach(() => {
  vault = installFakeVault();
});

describe('armSigningKey', () => {
  it.each([
    ['without 0x, spaces around', `  ${HEX64} \n`, `0x${HEX64}`],
    ['already prefixed, upper-case digits', `0x${HEX64.toUpperCase()}`, `0x${HEX64.toUpperCase()}`],
  ])('accepts a key %s', async (_case, input, armed) => {
    expect(await armSigningKey(input)).toBeNull();
    expect(vault.signingKey).toBe(armed);
  });

  it.each([
    ['blank', '   ', 'Chave vazia'],
    ['empty', '', 'Chave vazia'],
    ['upper-case 0X', `0X${HEX64}`, 'Private key inválida'],
    ['63 digits', `0x${HEX64.slice(1)}`, 'Private key inválida'],
    ['65 digits', `0x${HEX64}a`, 'Private key inválida'],
    ['a non-hex digit', `0x${HEX64.slice(1)}g`, 'Private key inválida'],
  ])('refuses a %s key before any command, without echoing it', async (_case, input, text) => {
    const err = await armSigningKey(input).catch((e: Error) => e);
    expect((err as Error).message).toContain(text);
    if (input.trim()) expect((err as Error).message).not.toContain(HEX64.slice(0, 20));
    expect(vault.calls).toHaveLength(0);
  });

  it('returns the store text when remembering fails, with the key armed all the same', async () => {
    vault.storeError = 'falha no cofre';
    expect(await armSigningKey(HEX64, true)).toBe('falha no cofre');
    expect(await getSigningKey()).toBe(`0x${HEX64}`);
  });
});

describe('credentials record', () => {
  it('reads non-JSON or non-record text as no credentials', async () => {
    for (const text of ['not json', '42', '[]', 'null']) {
      vault.l2Creds = text;
      expect(await getL2Creds()).toBeNull();
    }
  });

  it.each([
    ['a missing secret', { key: 'k', passphrase: 'p' }],
    ['a key that is not text', { key: 1, secret: 's', passphrase: 'p' }],
    ['a signature type that is not a number', { key: 'k', secret: 's', passphrase: 'p', signatureType: '1' }],
  ])('reads a record with %s as no credentials', async (_, record) => {
    vault.l2Creds = JSON.stringify(record);
    expect(await getL2Creds()).toBeNull();
  });

  it('keeps fields of its own beside the credential fields', async () => {
    vault.l2Creds = JSON.stringify({ key: 'k', secret: 's', passphrase: 'p', funder: '0xF', extra: [1] });
    expect(await getL2Creds()).toEqual({ key: 'k', secret: 's', passphrase: 'p', funder: '0xF', extra: [1] });
  });

  it('patch with nothing armed changes nothing', async () => {
    await patchL2Creds({ funder: '0x1', signatureType: 1 });
    expect(vault.l2Creds).toBeNull();
    expect(vault.calls.map((c) => c.name)).not.toContain('arm_l2_creds');
  });

  it('patch lays fields over the record and remembers exactly when the key is', async () => {
    vault.l2Creds = JSON.stringify({ key: 'k', secret: 's', passphrase: 'p', signatureType: 0 });
    vault.remembered.l2 = true;
    vault.persisted = false;
    await patchL2Creds({ funder: '0xF', signatureType: 2 });
    expect(vault.l2Creds).toBe('{"key":"k","secret":"s","passphrase":"p","funder":"0xF","signatureType":2}');
    expect(vault.remembered.l2).toBe(false);
    vault.persisted = true;
    await patchL2Creds({ signatureType: 1 });
    expect(vault.remembered.l2).toBe(true);
  });

  it('clear passes the refusal text on', async () => {
    vault.signingKey = '0x' + HEX64;
    vault.storeError = 'apagar falhou';
    await expect(clearSigningKey()).rejects.toBe('apagar falhou');
    expect(vault.signingKey).toBeNull();
  });
});
