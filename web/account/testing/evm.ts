/**
 * The EVM library for test support outside web/ (the loopback exchange),
 * which has no packages of its own to resolve it from.
 */
export { privateKeyToAccount } from 'viem/accounts';
export {
  decodeFunctionData,
  encodeAbiParameters,
  encodeFunctionData,
  getAddress,
  hashTypedData,
  isAddress,
  keccak256,
  recoverMessageAddress,
  recoverTypedDataAddress,
  toHex,
  type Hex,
} from 'viem';
