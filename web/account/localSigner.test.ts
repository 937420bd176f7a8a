import { beforeEach, describe, expect, it } from 'vitest';
import { recoverTypedDataAddress } from 'viem';
import { installFakeVault, type FakeVault } from './testing/fakeVault';
import { signerAddress, signTyped } from './localSigner';
import { clobAuthTypedData } from './authHeaders';

// Fresh module graphs (and the EVM library) load slowly on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const DEV_KEY = '0xac0974bec39a17e36ba4a6b4d238ff944bacb478cbed5efcae784d7bf4f2ff80';
const DEV_ADDRESS = '0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266';
let vault: FakeVault;
beforeEach(() => {
  vault = installFakeVault();
});

describe('signing with the armed key', () => {
  it('gives no address and refuses to sign with no key armed', async () => {
    expect(await signerAddress()).toBeNull();
    await expect(signTyped(clobAuthTypedData(DEV_ADDRESS, 1, 0, 137))).rejects.toThrow(
      'Assinatura local não armada (cole a chave em Ajustes)',
    );
  });

  it("gives the key's checksummed address and a signature that recovers to it", async () => {
    vault.signingKey = DEV_KEY;
    expect(await signerAddress()).toBe(DEV_ADDRESS);
    const data = clobAuthTypedData(DEV_ADDRESS, 1_765_000_000, 0, 137);
    const { assinatura, signer } = await signTyped(data);
    expect(signer).toBe(DEV_ADDRESS);
    expect(assinatura).toMatch(/^0x[0-9a-f]{130}$/);
    expect(await recoverTypedDataAddress({ ...data, signature: assinatura })).toBe(DEV_ADDRESS);
  });

  it('never echoes a malformed armed key in its error', async () => {
    vault.signingKey = '0x' + 'f'.repeat(64); // above the curve order: the library refuses it
    const err = (await signerAddress().catch((e: Error) => e)) as Error;
    expect(err).toBeInstanceOf(Error);
    expect(err.message).not.toMatch(/f{64}/);
  });
});
