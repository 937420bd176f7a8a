/**
 * The exchange's two authentication header sets: level 1 proves control of
 * the key (an EIP-712 `ClobAuth` signature) and is used only to obtain the
 * trading-API credentials; level 2 is an HMAC over each request made with
 * those credentials.
 */
import type { LocalAccount } from 'viem/accounts';
import { hmac } from '@noble/hashes/hmac';
import { sha256 } from '@noble/hashes/sha2';
import type { L2Creds } from './vault';

export interface L1Headers {
  POLY_ADDRESS: string;
  POLY_SIGNATURE: string;
  POLY_TIMESTAMP: string;
  POLY_NONCE: string;
}

export interface L2Headers {
  POLY_ADDRESS: string;
  POLY_SIGNATURE: string;
  POLY_TIMESTAMP: string;
  POLY_API_KEY: string;
  POLY_PASSPHRASE: string;
}

export interface L2Request {
  method: string;
  requestPath: string;
  body?: string;
}

export const CLOB_AUTH_MESSAGE = 'This message attests that I control the given wallet';

export function clobAuthTypedData(address: `0x${string}`, timestamp: number, nonce: number, chainId: number) {
  return {
    domain: { name: 'ClobAuthDomain', version: '1', chainId },
    types: {
      ClobAuth: [
        { name: 'address', type: 'address' },
        { name: 'timestamp', type: 'string' },
        { name: 'nonce', type: 'uint256' },
        { name: 'message', type: 'string' },
      ],
    },
    primaryType: 'ClobAuth',
    message: { address, timestamp: String(timestamp), nonce: BigInt(nonce), message: CLOB_AUTH_MESSAGE },
  } as const;
}

export async function l1Headers(account: LocalAccount, timestamp: number, chainId = 137, nonce = 0): Promise<L1Headers> {
  const signature = await account.signTypedData(clobAuthTypedData(account.address, timestamp, nonce, chainId));
  return {
    POLY_ADDRESS: account.address,
    POLY_SIGNATURE: signature,
    POLY_TIMESTAMP: String(timestamp),
    POLY_NONCE: String(nonce),
  };
}

function base64UrlSecretBytes(secret: string): Uint8Array<ArrayBuffer> {
  const std = secret.replace(/-/g, '+').replace(/_/g, '/');
  const padded = std + '='.repeat((4 - (std.length % 4)) % 4);
  const binary = atob(padded);
  const bytes = new Uint8Array(new ArrayBuffer(binary.length));
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/**
 * The level-2 signature: URL-safe base64 (padded) of HMAC-SHA256 over timestamp, method, path and body.
 * Computed in the page's own turn: the web view's HMAC answers through a worker, and on a click's path
 * its round trips cost more than the digest itself.
 */
export async function l2Signature(
  secret: string,
  timestamp: number,
  method: string,
  requestPath: string,
  body = '',
): Promise<string> {
  if (!secret) throw new Error('level-2 secret is empty');
  const mac = hmac(sha256, base64UrlSecretBytes(secret), new TextEncoder().encode(`${timestamp}${method}${requestPath}${body}`));
  let binary = '';
  for (const b of mac) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_');
}

/** The path that is signed: the request's path without its query string. */
export function signedPath(requestPath: string): string {
  const q = requestPath.indexOf('?');
  return q < 0 ? requestPath : requestPath.slice(0, q);
}

/**
 * The level-2 header set over a request. `timestamp` is the exchange's clock
 * when the caller knows it; without it the local unix seconds are used.
 */
export async function l2Headers(
  account: Pick<LocalAccount, 'address'>,
  creds: L2Creds,
  request: L2Request,
  timestamp?: number,
): Promise<L2Headers> {
  const ts = timestamp ?? Math.floor(Date.now() / 1000);
  return {
    POLY_ADDRESS: account.address,
    POLY_SIGNATURE: await l2Signature(creds.secret, ts, request.method, signedPath(request.requestPath), request.body ?? ''),
    POLY_TIMESTAMP: String(ts),
    POLY_API_KEY: creds.key,
    POLY_PASSPHRASE: creds.passphrase,
  };
}
