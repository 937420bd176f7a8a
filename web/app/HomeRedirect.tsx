import { useEffect } from 'react';
import { useNavigate } from 'react-router';
import { termsAccepted } from './terms';

export type HomeTarget = '/markets' | '/settings';

/** The vault's two questions, handed in by the route table (the frame imports no account code). */
export interface HomeVault {
  hasSigningKey(): Promise<boolean>;
  hasL2Creds(): Promise<boolean>;
}

/** Markets only when a key and credentials are armed and the terms accepted; asked in that order. */
export async function decideHome(vault: HomeVault): Promise<HomeTarget> {
  try {
    if (!(await vault.hasSigningKey())) return '/settings';
    if (!(await vault.hasL2Creds())) return '/settings';
    return termsAccepted() ? '/markets' : '/settings';
  } catch {
    // No shell, or the vault refused: not ready.
    return '/settings';
  }
}

/** Decides where the trader starts each time "/" is shown; draws nothing and keeps no history entry. */
export function HomeRedirect({ vault }: { vault: HomeVault }) {
  const navigate = useNavigate();
  useEffect(() => {
    let current = true;
    void decideHome(vault).then((target) => {
      if (current) void navigate(target, { replace: true });
    });
    return () => {
      current = false;
    };
  }, [navigate, vault]);
  return null;
}
