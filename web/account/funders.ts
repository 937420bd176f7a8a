/**
 * The wallets the exchange's factories deploy for a key, derived without any
 * network: each is a CREATE2 address of a factory, a salt from the key's
 * address and the hash of the wallet's init code.
 */
import { concat, encodeAbiParameters, getAddress, keccak256, pad, toHex, type Hex } from 'viem';
import {
  FUNDER_CONTRACTS as C,
  SIGNATURE_TYPES,
  type CandidateKind,
  type FunderCandidate,
  type FunderClass,
  type SignatureTypeName,
} from './accountTypes';

export function create2Address(factory: string, salt: Hex, initCodeHash: Hex): string {
  const digest = keccak256(concat(['0xff', getAddress(factory), salt, initCodeHash]));
  return getAddress(`0x${digest.slice(-40)}`);
}

function proxyAddress(signer: Hex): string {
  const initCode = concat([
    '0x3d3d606380380380913d393d73',
    C.proxyFactory,
    '0x5af4602a57600080fd5b602d8060366000396000f3363d3d373d3d3d363d73',
    C.proxyImplementation,
    '0x5af43d82803e903d91602b57fd5bf3',
    '0x52e831dd',
    pad('0x20', { size: 32 }),
    pad('0x00', { size: 32 }),
  ]);
  return create2Address(C.proxyFactory, keccak256(signer), keccak256(initCode));
}

function safeAddress(signer: Hex): string {
  const salt = keccak256(encodeAbiParameters([{ type: 'address' }], [signer]));
  return create2Address(C.safeFactory, salt, C.safeInitCodeHash);
}

/** The 10-byte init-code header: a base number plus the argument length shifted left by 56 bits. */
function initHeader(base: bigint, argsLength: number): Hex {
  return toHex(base + (BigInt(argsLength) << 56n), { size: 10 });
}

function depositAddresses(signer: Hex): { uups: string; beacon: string } {
  const args = encodeAbiParameters(
    [{ type: 'address' }, { type: 'bytes32' }],
    [C.depositWalletFactory, pad(signer, { size: 32 })],
  );
  const argsLength = (args.length - 2) / 2;
  const salt = keccak256(args);
  const uups = concat([
    initHeader(0x61003d3d8160233d3973n, argsLength),
    C.depositWalletImplementation,
    '0x6009',
    '0x5155f3363d3d373d3d363d7f360894a13ba1a3210667c828492db98dca3e2076',
    '0xcc3735a920a3ca505d382bbc545af43d6000803e6038573d6000fd5b3d6000f3',
    args,
  ]);
  const beacon = concat([
    initHeader(0x6100523d8160233d3973n, argsLength),
    C.depositWalletBeacon,
    '0x60195155f3363d3d373d3d363d602036600436635c60da',
    '0x1b60e01b36527fa3f0ad74e5423aebfd80d3ef4346578335a9a72aeaee59ff6c',
    '0xb3582b35133d50545afa5036515af43d6000803e604d573d6000fd5b3d6000f3',
    args,
  ]);
  return {
    uups: create2Address(C.depositWalletFactory, salt, keccak256(uups)),
    beacon: create2Address(C.depositWalletFactory, salt, keccak256(beacon)),
  };
}

/** The five derivations of the signer, in probing order. */
export function funderCandidates(signer: string): FunderCandidate[] {
  const s = getAddress(signer);
  const deposit = depositAddresses(s);
  const list: [CandidateKind, string][] = [
    ['EOA', s],
    ['POLY_PROXY', proxyAddress(s)],
    ['GNOSIS_SAFE', safeAddress(s)],
    ['DEPOSIT_UUPS', deposit.uups],
    ['DEPOSIT_BEACON', deposit.beacon],
  ];
  return list.map(([tipo, address]) => ({ tipo, address }));
}

/** Which of the signer's wallets the funder is; fails when it is none of them. */
export function classifyFunder(signer: string, funder: string): FunderClass {
  const s = getAddress(signer);
  const f = getAddress(funder);
  const of = (tipo: SignatureTypeName): FunderClass => ({ funder: f, signatureType: SIGNATURE_TYPES[tipo], tipo });
  if (f === s) return of('EOA');
  const deposit = depositAddresses(s);
  if (f === deposit.beacon || f === deposit.uups) return of('DEPOSIT_WALLET');
  if (f === proxyAddress(s)) return of('POLY_PROXY');
  if (f === safeAddress(s)) return of('GNOSIS_SAFE');
  throw new Error(`A carteira ${f} não pertence a esta chave (${s})`);
}
