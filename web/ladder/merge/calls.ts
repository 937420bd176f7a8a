/** The contract calls of a merge and of the version-2 approvals. */
import type { SigningKit } from '@account/signingModules';
import { WALLET_CALLS_ABI } from '@account/walletBatch';
import type { MergePrepAnswer, V2PrepAnswer, WalletCall } from './records';

/** The encoder of the EVM library (through the signing kit). */
export type AbiEncoder = Pick<SigningKit, 'encodeFunctionData'>;

const ZERO32 = `0x${'0'.repeat(64)}` as const;
const MAX_UINT256 = 2n ** 256n - 1n;
const BYTES31_CONDITION = /^0x[0-9a-fA-F]{62}00$/;

/** Shares as collateral units of 10^-6: floored, with a hair of slack for binary fractions. */
export function toCollateralUnits(shares: number): number {
  if (!(shares > 0)) return 0;
  return Math.floor(shares * 1_000_000 + 0.000001);
}

const call = (target: string, data: string): WalletCall => ({ target, value: '0', data });

/** The calls that merge `amount` units of pairs of the condition, the adapter's approval first when missing. */
export function mergeCalls(prep: MergePrepAnswer, conditionId: string, amount: number, abi: AbiEncoder): WalletCall[] {
  let main: WalletCall;
  if (prep.versao === 'v2') {
    if (!BYTES31_CONDITION.test(conditionId)) throw new Error(`conditionId não cabe em bytes31: ${conditionId}`);
    const data = abi.encodeFunctionData({
      abi: WALLET_CALLS_ABI,
      functionName: 'merge',
      args: [conditionId.slice(0, 64) as `0x${string}`, BigInt(amount)],
    });
    main = call(prep.adapter, data);
  } else {
    const data = abi.encodeFunctionData({
      abi: WALLET_CALLS_ABI,
      functionName: 'mergePositions',
      args: [prep.collateral as `0x${string}`, ZERO32, conditionId as `0x${string}`, [1n, 2n], BigInt(amount)],
    });
    main = call(prep.adapter, data);
  }
  if (prep.aprovado) return [main];
  const approval = abi.encodeFunctionData({
    abi: WALLET_CALLS_ABI,
    functionName: 'setApprovalForAll',
    args: [prep.adapter as `0x${string}`, true],
  });
  return [call(prep.conditionalTokens, approval), main];
}

/** The version-2 approvals still missing: the collateral's allowance, then the positions' operator. */
export function approvalCalls(prep: V2PrepAnswer, abi: AbiEncoder): WalletCall[] {
  const out: WalletCall[] = [];
  if (!prep.colateralAprovado) {
    const data = abi.encodeFunctionData({
      abi: WALLET_CALLS_ABI,
      functionName: 'approve',
      args: [prep.exchange as `0x${string}`, MAX_UINT256],
    });
    out.push(call(prep.collateral, data));
  }
  if (!prep.posicoesAprovado) {
    const data = abi.encodeFunctionData({
      abi: WALLET_CALLS_ABI,
      functionName: 'setApprovalForAll',
      args: [prep.exchange as `0x${string}`, true],
    });
    out.push(call(prep.positionManager, data));
  }
  return out;
}
