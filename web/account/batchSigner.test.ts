import { beforeEach, describe, expect, it, vi } from 'vitest';
import { encodeFunctionData, parseAbi, recoverTypedDataAddress, type Hex } from 'viem';
import { privateKeyToAccount } from 'viem/accounts';
import { installFakeVault, type FakeVault } from './testing/fakeVault';
import { funderCandidates } from './funders';
import { FUNDER_CONTRACTS } from './accountTypes';
import { EXCHANGE_CONTRACTS } from './orderSigning';
import { ENDPOINT_DEFAULTS } from '@app/endpointDefaults';
import {
  batchTypedData,
  buildAllowList,
  VERSION_2_EXCHANGE,
  WALLET_CALLS_ABI,
  type BatchAllowList,
  type WalletBatch,
  type WalletCall,
} from './walletBatch';
import { signWalletBatch } from './batchSigner';

vi.setConfig({ testTimeout: 30_000 });

// Every signature the key makes goes through the account the kit builds: count them.
const signed = vi.hoisted(() => ({ n: 0 }));
vi.mock('./signingModules', async (importOriginal) => {
  const m = await importOriginal<typeof import('./signingModules')>();
  return {
    ...m,
    accountOfKey: (...args: Parameters<typeof m.accountOfKey>) => {
      const account = m.accountOfKey(...args);
      return {
        ...account,
        signTypedData: (d: Parameters<typeof account.signTypedData>[0]) => {
          signed.n += 1;
          return account.signTypedData(d);
        },
      };
    },
  };
});

const KEY = '0x59c6995e998f97a5a0044966f0945389dc9e86dae88c7a8412f4603b6b78690d';
const SIGNER = privateKeyToAccount(KEY).address;
const [, , , UUPS, BEACON] = funderCandidates(SIGNER).map((c) => c.address);
const STRANGER = '0x9999999999999999999999999999999999999999';
const COND = `0x${'ab'.repeat(31)}00` as Hex;
const ZERO32: Hex = `0x${'0'.repeat(64)}`;
const ALLOW = buildAllowList();
const A = (x: string) => x as Hex;

const enc = {
  mergePositions: (collateral: string, amount = 5n) =>
    encodeFunctionData({
      abi: WALLET_CALLS_ABI,
      functionName: 'mergePositions',
      args: [A(collateral), ZERO32, COND, [1n, 2n], amount],
    }),
  merge: () => encodeFunctionData({ abi: WALLET_CALLS_ABI, functionName: 'merge', args: [A(COND.slice(0, 64)), 5n] }),
  operator: (operator: string, on = true) =>
    encodeFunctionData({ abi: WALLET_CALLS_ABI, functionName: 'setApprovalForAll', args: [A(operator), on] }),
  approve: (spender: string) =>
    encodeFunctionData({ abi: WALLET_CALLS_ABI, functionName: 'approve', args: [A(spender), 2n ** 256n - 1n] }),
  transfer: () =>
    encodeFunctionData({ abi: parseAbi(['function transfer(address to, uint256 amount)']), args: [A(STRANGER), 1n] }),
};
const call = (target: string, data: string, value = '0'): WalletCall => ({ target, value, data });

const v1Merge = (): WalletCall[] => [
  call(ALLOW.conditionalTokens, enc.operator(ALLOW.v1Adapter)),
  call(ALLOW.v1Adapter, enc.mergePositions(ALLOW.v1Collateral)),
];
const v2Merge = (): WalletCall[] => [call(ALLOW.conditionalTokens, enc.operator(ALLOW.router)), call(ALLOW.router, enc.merge())];
const approvals = (): WalletCall[] => [
  call(ALLOW.v2Collateral, enc.approve(ALLOW.exchange)),
  call(ALLOW.positionManager, enc.operator(ALLOW.exchange)),
];

function batch(over: Partial<WalletBatch> = {}): WalletBatch {
  return {
    carteira: UUPS,
    factory: FUNDER_CONTRACTS.depositWalletFactory,
    chainId: 137,
    nonce: '7',
    deadline: '1765000600',
    chamadas: v1Merge(),
    negRisk: false,
    ...over,
  };
}

let vault: FakeVault;
beforeEach(() => {
  signed.n = 0;
  vault = installFakeVault({
    signingKey: KEY,
    l2Creds: JSON.stringify({ key: 'k', secret: 's', passphrase: 'p', funder: UUPS, signatureType: 3 }),
  });
});

describe('the build list', () => {
  it('names the exchange orders are signed for, the factory, chain 137 and no empty address', () => {
    expect(VERSION_2_EXCHANGE).toBe(EXCHANGE_CONTRACTS.form3);
    expect(ALLOW).toMatchObject({ chainId: 137, factory: FUNDER_CONTRACTS.depositWalletFactory, exchange: VERSION_2_EXCHANGE });
    for (const [k, v] of Object.entries(ALLOW)) expect({ k, empty: v === '' }).toEqual({ k, empty: false });
    expect(ALLOW.v1Collateral).toBe(ENDPOINT_DEFAULTS.CONTRACT_V1_COLLATERAL);
  });
});

describe('signing a wallet batch', () => {
  it.each<[string, Partial<WalletBatch>]>([
    ['a merge of an ordinary market with its approval', {}],
    [
      'a merge of a negative-risk market on its own adapter',
      {
        negRisk: true,
        chamadas: [
          call(ALLOW.conditionalTokens, enc.operator(ALLOW.v1NegRiskAdapter)),
          call(ALLOW.v1NegRiskAdapter, enc.mergePositions(ALLOW.v1Collateral)),
        ],
      },
    ],
    ['a merge of a version-2 market on the router', { chamadas: v2Merge() }],
    ['the two version-2 approvals', { chamadas: approvals(), negRisk: undefined }],
    ['the beacon deposit wallet when it is the funder', { carteira: BEACON }],
  ])('signs %s, and the signature recovers to the key', async (_name, over) => {
    const b = batch(over);
    if (b.carteira === BEACON)
      vault.l2Creds = JSON.stringify({ key: 'k', secret: 's', passphrase: 'p', funder: BEACON, signatureType: 3 });
    const { assinatura, signer } = await signWalletBatch(b, FUNDER_CONTRACTS.depositWalletFactory);
    expect(signer).toBe(SIGNER);
    expect(await recoverTypedDataAddress({ ...batchTypedData(b), signature: assinatura })).toBe(SIGNER);
    expect(signed.n).toBe(1);
  });

  const without = (k: keyof BatchAllowList): BatchAllowList => ({ ...ALLOW, [k]: '' });
  it.each<[string, Partial<WalletBatch>, { to?: string; allow?: BatchAllowList; funder?: string }]>([
    ['chainId', { chainId: 1 }, {}],
    ['to', {}, { to: STRANGER }],
    ['wallet', { carteira: BEACON }, {}],
    ['wallet', { carteira: STRANGER }, { funder: STRANGER }],
    ['calls[0].target', { chamadas: [call(STRANGER, enc.operator(ALLOW.v1Adapter))] }, {}],
    ['calls[0].operator', { chamadas: [call(ALLOW.conditionalTokens, enc.operator(STRANGER))] }, {}],
    ['calls[0].approved', { chamadas: [call(ALLOW.conditionalTokens, enc.operator(ALLOW.v1Adapter, false))] }, {}],
    ['calls[0].target', { chamadas: [call(STRANGER, enc.mergePositions(ALLOW.v1Collateral))] }, {}],
    ['calls[0].target', { negRisk: false, chamadas: [call(ALLOW.v1NegRiskAdapter, enc.mergePositions(ALLOW.v1Collateral))] }, {}],
    ['calls[0].target', { negRisk: undefined, chamadas: [call(ALLOW.v1Adapter, enc.mergePositions(ALLOW.v1Collateral))] }, {}],
    ['calls[0].collateralToken', { chamadas: [call(ALLOW.v1Adapter, enc.mergePositions(STRANGER))] }, {}],
    ['calls[0].target', { chamadas: [call(STRANGER, enc.merge())] }, {}],
    ['calls[0].target', { chamadas: [call(STRANGER, enc.approve(ALLOW.exchange))] }, {}],
    ['calls[0].spender', { chamadas: [call(ALLOW.v2Collateral, enc.approve(STRANGER))] }, {}],
    ['calls[1].operator', { chamadas: [approvals()[0], call(ALLOW.positionManager, enc.operator(STRANGER))] }, {}],
    ['calls[0].data', { chamadas: [call(ALLOW.v2Collateral, enc.transfer())] }, {}],
    ['calls[1].value', { chamadas: [v1Merge()[0], { ...v1Merge()[1], value: '1' }] }, {}],
    ['calls[0].target', { chamadas: [call(ALLOW.router, enc.merge())] }, { allow: without('router') }],
    ['calls[0].target', { chamadas: approvals() }, { allow: without('v2Collateral') }],
    ['calls[1].collateralToken', {}, { allow: without('v1Collateral') }],
  ])('refuses %s off the list and signs nothing', async (field, over, o) => {
    if (o.funder) vault.l2Creds = JSON.stringify({ key: 'k', secret: 's', passphrase: 'p', funder: o.funder, signatureType: 3 });
    await expect(signWalletBatch(batch(over), o.to ?? FUNDER_CONTRACTS.depositWalletFactory, o.allow)).rejects.toThrow(
      `Lote recusado: ${field} fora da lista permitida`,
    );
    expect(signed.n).toBe(0);
  });

  it('refuses with no funder armed, and asks for the key with none armed', async () => {
    vault.l2Creds = null;
    await expect(signWalletBatch(batch(), FUNDER_CONTRACTS.depositWalletFactory)).rejects.toThrow('wallet fora da lista');
    vault.signingKey = null;
    await expect(signWalletBatch(batch(), FUNDER_CONTRACTS.depositWalletFactory)).rejects.toThrow('não armada');
    expect(signed.n).toBe(0);
  });
});
