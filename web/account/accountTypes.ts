/** The exchange's account kinds and wallet contracts (no EVM library needed to read them). */

/** How the key relates to the funder wallet that orders name as maker. */
export const SIGNATURE_TYPES = {
  EOA: 0,
  POLY_PROXY: 1,
  GNOSIS_SAFE: 2,
  DEPOSIT_WALLET: 3,
} as const;

export type SignatureTypeName = keyof typeof SIGNATURE_TYPES;
export type SignatureType = (typeof SIGNATURE_TYPES)[SignatureTypeName];

/** The public Polygon contracts of the exchange's wallet factories. */
export const FUNDER_CONTRACTS = {
  proxyFactory: '0xaB45c5A4B0c941a2F231C04C3f49182e1A254052',
  proxyImplementation: '0x44e999d5c2F66Ef0861317f9A4805AC2e90aEB4f',
  safeFactory: '0xaacFeEa03eb1561C4e67d661e40682Bd20E3541b',
  safeInitCodeHash: '0x2bce2127ff07fb632d16c8347c4ebf501f4841168bed00d9e6ef715ddb6fcecf',
  depositWalletFactory: '0x00000000000Fb5C9ADea0298D729A0CB3823Cc07',
  depositWalletImplementation: '0x58CA52ebe0DadfdF531Cde7062e76746de4Db1eB',
  depositWalletBeacon: '0x7A18EDfe055488A3128f01F563e5B479D92ffc3a',
} as const;

export type CandidateKind = 'EOA' | 'POLY_PROXY' | 'GNOSIS_SAFE' | 'DEPOSIT_UUPS' | 'DEPOSIT_BEACON';

export interface FunderCandidate {
  tipo: CandidateKind;
  address: string;
  ativa?: boolean;
  erro?: string;
}

export interface FunderClass {
  funder: string;
  signatureType: SignatureType;
  tipo: SignatureTypeName;
}
