import { describe, expect, it } from 'vitest';
import { privateKeyToAccount } from 'viem/accounts';
import { createWalletClient, http } from 'viem';
import { polygon, polygonAmoy } from 'viem/chains';
import { createL1Headers, createL2Headers } from '@polymarket/clob-client-v2';
import { l1Headers, l2Headers, l2Signature } from './authHeaders';

// The publicly known development key the exchange's own client tests use.
const DEV_KEY = '0xac0974bec39a17e36ba4a6b4d238ff944bacb478cbed5efcae784d7bf4f2ff80';
const account = privateKeyToAccount(DEV_KEY);
const creds = { key: 'api-key-1', secret: 'A'.repeat(43) + '=', passphrase: 'pass-1' };

describe('level-2 signature', () => {
  it("matches the exchange client's published vector", async () => {
    expect(await l2Signature('A'.repeat(43) + '=', 1000000, 'test-sign', '/orders', '{"hash": "0x123"}')).toBe(
      'ZwAdJKvoYRlEKDkNMwd5BuwNNtg93kNaR_oU2HrfVvc=',
    );
  });

  it('signs the path without its query, and a GET with the empty body', async () => {
    const ts = 1_700_000_000;
    const withQuery = await l2Headers(
      account,
      creds,
      { method: 'GET', requestPath: '/balance-allowance?asset_type=COLLATERAL&signature_type=2' },
      ts,
    );
    expect(withQuery.POLY_SIGNATURE).toBe(await l2Signature(creds.secret, ts, 'GET', '/balance-allowance'));
  });

  it('refuses an empty secret', async () => {
    await expect(l2Signature('', 1, 'GET', '/')).rejects.toThrow();
  });

  it('takes the local clock when no timestamp is given', async () => {
    const before = Math.floor(Date.now() / 1000);
    const h = await l2Headers(account, creds, { method: 'GET', requestPath: '/x' });
    expect(Number(h.POLY_TIMESTAMP)).toBeGreaterThanOrEqual(before);
    expect(Number(h.POLY_TIMESTAMP)).toBeLessThanOrEqual(before + 1);
  });
});

describe('headers equal those of the exchange client', () => {
  const oracleSigner = createWalletClient({ account, chain: polygon, transport: http('http://127.0.0.1:9') });
  const methods = ['GET', 'POST', 'DELETE'];
  const paths = ['/order', '/data/orders?next_cursor=MA==', '/balance-allowance?asset_type=COLLATERAL'];
  const bodies = ['', '{"orderID":"0xabc"}', '{"order":{"salt":1,"side":"BUY"},"owner":"k","orderType":"GTC"}', 'ünïcødé'];
  const secrets = [creds.secret, 'c2VjcmV0LXdpdGgtdXJsLXNhZmUtXy1jaGFycw', 'ab-_cd'];
  const cases = methods.flatMap((m) => paths.flatMap((p) => bodies.flatMap((b) => secrets.map((s) => [m, p, b, s]))));

  it('for a grid of methods, paths, bodies and secrets', async () => {
    const ts = 1_765_000_123;
    for (const [method, path, body, secret] of cases) {
      const ours = await l2Headers(account, { ...creds, secret }, { method, requestPath: path, body }, ts);
      const theirs = await createL2Headers(
        oracleSigner,
        { key: creds.key, secret, passphrase: creds.passphrase },
        { method, requestPath: path.split('?')[0], body },
        ts,
      );
      expect(ours, `${method} ${path} ${body}`).toEqual(theirs);
    }
  });

  it("level-1 headers match the client's EIP-712 vector and its own output", async () => {
    const amoy = createWalletClient({ account, chain: polygonAmoy, transport: http('http://127.0.0.1:9') });
    const vector = await l1Headers(account, 10000000, 80002, 23);
    expect(vector.POLY_SIGNATURE).toBe(
      '0xf62319a987514da40e57e2f4d7529f7bac38f0355bd88bb5adbb3768d80de6c1682518e0af677d5260366425f4361e7b70c25ae232aff0ab2331e2b164a1aedc1b',
    );
    expect(vector).toEqual(await createL1Headers(amoy, 80002, 23, 10000000));
    expect(await l1Headers(account, 1_765_000_000)).toEqual(await createL1Headers(oracleSigner, 137, 0, 1_765_000_000));
  });
});
