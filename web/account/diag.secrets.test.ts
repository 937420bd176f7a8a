// A scripted session with planted secrets: whatever the areas log on the way,
// the dump a trader hands over must not hold any of them. The session grows
// as the vault, signing and user-channel code log more.
import { armL2Creds, armSigningKey, getL2Creds, getSigningKey, patchL2Creds } from '@account/vault';
import { buildDiagnosticsDump } from '@app/diag';

const KEY = '0x' + '5a'.repeat(32);
const SECRET = 'c2VjcmV0LXBsYW50ZWQtZm9yLXRoZS10ZXN0';
const PASSPHRASE = 'passphrase-planted-for-the-test-0123456789';

function installVault(storeError: string | null) {
  const vault: Record<string, string | null> = { key: null, creds: null };
  window.__velatrixShell = {
    label: 'main',
    invoke: async (name, args = {}) => {
      switch (name) {
        case 'arm_signing_key':
          vault.key = args.key as string;
          return args.remember ? storeError : null;
        case 'arm_l2_creds':
          vault.creds = args.creds as string;
          return args.remember ? storeError : null;
        case 'get_signing_key':
          return vault.key;
        case 'get_l2_creds':
          return vault.creds;
        case 'has_persisted_signing_key':
          return storeError === null;
        default:
          throw `Command ${name} not found`;
      }
    },
    listen: () => () => {},
  };
}

afterEach(() => {
  delete window.__velatrixShell;
});

it.each([null, 'Platform secure storage failure: Windows error code 5'])(
  'a session that arms and reads the secrets leaves none of them in the dump (store failure: %s)',
  async (storeError) => {
    installVault(storeError);
    await armSigningKey(KEY, true);
    await armL2Creds({ key: 'api-key-id', secret: SECRET, passphrase: PASSPHRASE }, true);
    expect(await getSigningKey()).toBe(KEY);
    expect((await getL2Creds())?.secret).toBe(SECRET);
    await patchL2Creds({ funder: '0x' + '1'.repeat(40), signatureType: 1 });

    const dump = buildDiagnosticsDump({ versao: '0.1.26' });
    for (const planted of [KEY, KEY.slice(2), SECRET, PASSPHRASE]) expect(dump).not.toContain(planted);
  },
);
