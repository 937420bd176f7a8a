/**
 * The one check a wallet batch passes before the key signs it. Central
 * prepares the facts of a batch (its factory, chain and contracts), so a
 * server that lies could otherwise have the trader sign an unlimited approval
 * or an operator grant for any address. Every field the batch names is held
 * against the build's list; the first that is not on it is returned.
 */
import { decodeFunctionData, getAddress, isAddress } from 'viem';
import { funderCandidates } from './funders';
import { WALLET_CALLS_ABI, type BatchAllowList, type WalletBatch } from './walletBatch';

export interface BatchToCheck {
  batch: WalletBatch;
  /** Where the request goes: the deposit-wallet factory. */
  to: string;
  /** The armed funder; null when none is armed. */
  funder: string | null;
  /** The key's address, whose deposit wallets the batch's wallet must be one of. */
  signer: string;
}

/** Equal addresses; an empty or malformed address equals nothing. */
function same(a: unknown, b: string): boolean {
  if (typeof a !== 'string' || !isAddress(a, { strict: false }) || !isAddress(b, { strict: false })) return false;
  return getAddress(a) === getAddress(b);
}

function isZero(value: unknown): boolean {
  try {
    return BigInt(String(value)) === 0n;
  } catch {
    return false;
  }
}

/** The refused field's name, or null when the whole batch is on the list. */
export function batchRefusal({ batch, to, funder, signer }: BatchToCheck, allow: BatchAllowList): string | null {
  if (batch.chainId !== allow.chainId || allow.chainId !== 137) return 'chainId';
  if (!same(to, allow.factory)) return 'to';
  if (!funder || !same(batch.carteira, funder)) return 'wallet';
  const own = funderCandidates(signer).filter((c) => c.tipo === 'DEPOSIT_UUPS' || c.tipo === 'DEPOSIT_BEACON');
  if (!own.some((c) => same(batch.carteira, c.address))) return 'wallet';
  // Merges of conditional-token positions name the adapter of the market's kind; approvals name none.
  const v1Adapter = batch.negRisk === undefined ? '' : batch.negRisk ? allow.v1NegRiskAdapter : allow.v1Adapter;
  for (const [i, call] of batch.chamadas.entries()) {
    const field = (name: string) => `calls[${i}].${name}`;
    if (!isZero(call.value)) return field('value');
    let decoded;
    try {
      decoded = decodeFunctionData({ abi: WALLET_CALLS_ABI, data: call.data as `0x${string}` });
    } catch {
      return field('data');
    }
    const { target } = call;
    switch (decoded.functionName) {
      case 'mergePositions':
        if (!same(target, v1Adapter)) return field('target');
        if (!same(decoded.args[0], allow.v1Collateral)) return field('collateralToken');
        break;
      case 'merge':
        if (!same(target, allow.router)) return field('target');
        break;
      case 'setApprovalForAll': {
        const [operator, approved] = decoded.args;
        if (same(target, allow.conditionalTokens)) {
          if (!same(operator, v1Adapter) && !same(operator, allow.router)) return field('operator');
        } else if (same(target, allow.positionManager)) {
          if (!same(operator, allow.exchange)) return field('operator');
        } else return field('target');
        if (approved !== true) return field('approved');
        break;
      }
      case 'approve':
        if (!same(target, allow.v2Collateral)) return field('target');
        if (!same(decoded.args[0], allow.exchange)) return field('spender');
        break;
    }
  }
  return null;
}
