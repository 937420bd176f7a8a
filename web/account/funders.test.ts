import { describe, expect, it } from 'vitest';
import { isAddress } from 'viem';
import { classifyFunder, funderCandidates } from './funders';

const EOA = '0xf39Fd6e51aad88F6F4ce6aB8827279cffFb92266';
// The published texts' letter case is no valid EIP-55 checksum, so they are
// compared by value; our own answers must be strictly checksummed.
const PROXY = '0x365f0cA36ae1F641E02Fe3b7743673DA42A13a70'.toLowerCase();
const SAFE = '0xd93b25Cb943D14d0d34FBAf01fc93a0F8b5f6e47'.toLowerCase();

describe('funder derivations', () => {
  it("equal the exchange's published addresses for the development key", () => {
    const c = funderCandidates(EOA);
    expect(c.map((x) => x.tipo)).toEqual(['EOA', 'POLY_PROXY', 'GNOSIS_SAFE', 'DEPOSIT_UUPS', 'DEPOSIT_BEACON']);
    expect(c[0].address).toBe(EOA);
    expect(c[1].address.toLowerCase()).toBe(PROXY);
    expect(c[2].address.toLowerCase()).toBe(SAFE);
    for (const x of c) expect(isAddress(x.address, { strict: true })).toBe(true);
    expect(new Set(c.map((x) => x.address)).size).toBe(5);
  });

  it('classifies each derivation, lower-case input included', () => {
    const [, , , uups, beacon] = funderCandidates(EOA);
    expect.soft(classifyFunder(EOA, EOA.toLowerCase())).toEqual({ funder: EOA, signatureType: 0, tipo: 'EOA' });
    const [, proxy] = funderCandidates(EOA);
    expect.soft(classifyFunder(EOA, PROXY)).toEqual({ funder: proxy.address, signatureType: 1, tipo: 'POLY_PROXY' });
    expect.soft(classifyFunder(EOA, SAFE)).toMatchObject({ signatureType: 2, tipo: 'GNOSIS_SAFE' });
    expect.soft(classifyFunder(EOA, uups.address)).toMatchObject({ signatureType: 3, tipo: 'DEPOSIT_WALLET' });
    expect.soft(classifyFunder(EOA, beacon.address)).toMatchObject({ signatureType: 3, tipo: 'DEPOSIT_WALLET' });
  });

  it("refuses another key's wallet and a text that is no address", () => {
    const other = funderCandidates('0x70997970C51812dc3A010C7d01b50e0d17dc79C8')[1].address;
    expect(() => classifyFunder(EOA, other)).toThrow(`A carteira ${other} não pertence a esta chave (${EOA})`);
    expect(() => classifyFunder(EOA, '0x1234')).toThrow(/Address/);
  });
});
