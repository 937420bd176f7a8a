/**
 * The local account of a key whose public half was worked out before. Deriving
 * the public key is a curve multiplication, the costliest step of a click's
 * signing after the signature itself; the public key and address are not
 * secret, so the window keeps them, found by a digest of the key text (never
 * the key). The account itself is made anew on every call, as before: the
 * key it signs with is the one the vault gave for this call.
 */
import { keccak256, toHex, type Address, type Hex } from 'viem';
import {
  privateKeyToAccount,
  sign,
  signAuthorization,
  signMessage,
  signTransaction,
  signTypedData,
  toAccount,
  type PrivateKeyAccount,
} from 'viem/accounts';

interface PublicHalf {
  address: Address;
  publicKey: Hex;
}

const known = new Map<Hex, PublicHalf>();

/** The same account as the library's `privateKeyToAccount`, with the public half derived once per window and key. */
export function keyAccount(privateKey: Hex): PrivateKeyAccount {
  const digest = keccak256(toHex(`velatrix-key-account:${privateKey}`));
  const half = known.get(digest);
  if (!half) {
    const account = privateKeyToAccount(privateKey);
    known.set(digest, { address: account.address, publicKey: account.publicKey });
    return account;
  }
  const account = toAccount({
    address: half.address,
    async sign({ hash }) {
      return sign({ hash, privateKey, to: 'hex' });
    },
    async signAuthorization(authorization) {
      return signAuthorization({ ...authorization, privateKey });
    },
    async signMessage({ message }) {
      return signMessage({ message, privateKey });
    },
    async signTransaction(transaction, { serializer } = {}) {
      return signTransaction({ privateKey, transaction, serializer });
    },
    async signTypedData(typedData) {
      return signTypedData({ ...typedData, privateKey } as Parameters<typeof signTypedData>[0]);
    },
  });
  return { ...account, publicKey: half.publicKey, source: 'privateKey' } as PrivateKeyAccount;
}
