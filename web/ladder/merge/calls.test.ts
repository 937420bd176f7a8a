import { describe, expect, it } from 'vitest';
import { decodeFunctionData, encodeFunctionData } from 'viem';
import { WALLET_CALLS_ABI } from '@account/walletBatch';
import { approvalCalls, mergeCalls, toCollateralUnits } from './calls';
import type { MergePrepAnswer, V2PrepAnswer } from './records';

const abi = { encodeFunctionData };
const COND = `0x${'12'.repeat(31)}00`;
const CTF = '0x4D97DCd97eC945f40cF65F87097ACe5EA0476045';
const ADAPTER = '0xAdA100Db00Ca00073811820692005400218FcE1f';
const COLLATERAL = '0xC011a7E12a19f7B1f670d46F03B03f3342E82DFB';
const EXCHANGE = '0xe3333700cA9d93003F00f0F71f8515005F6c00Aa';
const PM = '0x006F54F7f9A22e0000CC2AB60031000000ae9fEF';

const prep = (over: Partial<MergePrepAnswer> = {}): MergePrepAnswer => ({
  configurado: true,
  deployed: true,
  pares: 20_000_000,
  factory: '0x00000000000Fb5C9ADea0298D729A0CB3823Cc07',
  chainId: 137,
  nonce: 3,
  adapter: ADAPTER,
  collateral: COLLATERAL,
  conditionalTokens: CTF,
  aprovado: true,
  versao: 'v1',
  ...over,
});
const decoded = (data: string) => decodeFunctionData({ abi: WALLET_CALLS_ABI, data: data as `0x${string}` });

describe('mergeCalls', () => {
  it.each([
    ['v1', true],
    ['v1', false],
    ['v2', true],
    ['v2', false],
  ] as const)('%s, approved %s: the merge, after the approval of the adapter when missing, every value 0', (versao, aprovado) => {
    const calls = mergeCalls(prep({ versao, aprovado }), COND, 12_340_000, abi);
    expect(calls).toHaveLength(aprovado ? 1 : 2);
    expect(calls.every((c) => c.value === '0')).toBe(true);
    const main = calls[calls.length - 1];
    expect(main.target).toBe(ADAPTER);
    const m = decoded(main.data);
    if (versao === 'v2') {
      expect(m).toEqual({ functionName: 'merge', args: [COND.slice(0, 64), 12_340_000n] });
    } else {
      expect(m).toEqual({
        functionName: 'mergePositions',
        args: [COLLATERAL, `0x${'0'.repeat(64)}`, COND, [1n, 2n], 12_340_000n],
      });
    }
    if (!aprovado) {
      expect(calls[0].target).toBe(CTF);
      expect(decoded(calls[0].data)).toEqual({ functionName: 'setApprovalForAll', args: [ADAPTER, true] });
    }
  });

  it.each([`0x${'12'.repeat(32)}`, `0x${'12'.repeat(31)}0`, '0x00', `${'12'.repeat(31)}00`])(
    'refuses a version-2 condition id that does not fit bytes31: %s',
    (cond) => {
      expect(() => mergeCalls(prep({ versao: 'v2' }), cond, 1, abi)).toThrow(`conditionId não cabe em bytes31: ${cond}`);
    },
  );
});

describe('approvalCalls', () => {
  const v2 = (colateralAprovado: boolean, posicoesAprovado: boolean): V2PrepAnswer => ({
    configurado: true,
    deployed: true,
    nonce: 1,
    factory: '0x00000000000Fb5C9ADea0298D729A0CB3823Cc07',
    chainId: 137,
    collateral: COLLATERAL,
    exchange: EXCHANGE,
    positionManager: PM,
    colateralAprovado,
    posicoesAprovado,
  });
  const approve = { target: COLLATERAL, fn: { functionName: 'approve', args: [EXCHANGE, 2n ** 256n - 1n] } };
  const operator = { target: PM, fn: { functionName: 'setApprovalForAll', args: [EXCHANGE, true] } };
  it.each([
    [false, false, [approve, operator]],
    [false, true, [approve]],
    [true, false, [operator]],
    [true, true, []],
  ])('collateral approved %s, positions approved %s', (c, p, want) => {
    const calls = approvalCalls(v2(c, p), abi);
    expect(calls.map((x) => ({ target: x.target, fn: decoded(x.data) }))).toEqual(want);
    expect(calls.every((x) => x.value === '0')).toBe(true);
  });
});

describe('toCollateralUnits', () => {
  it.each([
    [12.34, 12_340_000],
    [0, 0],
    [-3, 0],
    [0.1 + 0.2, 300_000],
    [NaN, 0],
    [0.0000019, 1],
  ])('%s shares → %s units', (shares, units) => expect(toCollateralUnits(shares)).toBe(units));
});
