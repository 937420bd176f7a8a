/**
 * A stand-in for the native vault behind the shell bridge, answering the
 * eight commands the way the native side does. Tests install it on
 * `window.__velatrixShell`.
 */
export interface FakeVault {
  signingKey: string | null;
  l2Creds: string | null;
  persisted: boolean;
  remembered: { key: boolean; l2: boolean };
  storeError: string | null;
  calls: { name: string; args: Record<string, unknown> }[];
}

export function installFakeVault(init: Partial<FakeVault> = {}): FakeVault {
  const v: FakeVault = {
    signingKey: null,
    l2Creds: null,
    persisted: false,
    remembered: { key: false, l2: false },
    storeError: null,
    calls: [],
    ...init,
  };
  const commands: Record<string, (a: Record<string, unknown>) => unknown> = {
    arm_signing_key: (a) => {
      v.signingKey = a.key as string;
      if (a.remember && v.storeError) {
        v.persisted = false;
        return v.storeError;
      }
      v.persisted = a.remember === true;
      v.remembered.key = v.persisted;
      return null;
    },
    arm_l2_creds: (a) => {
      v.l2Creds = a.creds as string;
      if (a.remember && v.storeError) return v.storeError;
      v.remembered.l2 = a.remember === true;
      return null;
    },
    get_signing_key: () => v.signingKey,
    get_l2_creds: () => v.l2Creds,
    has_signing_key: () => v.signingKey != null,
    has_l2_creds: () => v.l2Creds != null,
    has_persisted_signing_key: () => v.persisted,
    clear_signing_key: () => {
      v.signingKey = null;
      v.l2Creds = null;
      v.persisted = false;
      v.remembered = { key: false, l2: false };
      if (v.storeError) throw v.storeError;
      return null;
    },
  };
  window.__velatrixShell = {
    label: 'main',
    invoke: async (name, raw = {}) => {
      const args = raw;
      v.calls.push({ name, args });
      const c = commands[name];
      if (!c) throw `unknown command ${name}`;
      return c(args);
    },
    listen: () => () => {},
  };
  return v;
}
