/**
 * Everything that needs the EVM library, gathered into one module that is
 * only ever imported dynamically, so the library lands in its own chunk and
 * is loaded on first use.
 */
export { privateKeyToAccount } from 'viem/accounts';
export { keyAccount } from './keyAccount';
export { decodeFunctionData, encodeFunctionData } from 'viem';
export * as funders from './funders';
export * as orders from './orderSigning';
export * as batchCheck from './batchCheck';
