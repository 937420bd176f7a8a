import { useEffect } from 'react';
import { useNavigate } from 'react-router';
import { hasL2Creds, hasSigningKey } from '@account/vault';
import { termsAccepted } from './terms';

export type HomeTarget = '/markets' | '/settings';

/** Markets only when a key and credentials are armed and the terms accepted; asked in that order. */
export async function decideHome(): Promise<HomeTarget> {
  try {
    if (!(await hasSigningKey())) return '/settings';
    if (!(await hasL2Creds())) return '/settings';
    return termsAccepted() ? '/markets' : '/settings';
  } catch {
    // No shell, or the vault refused: not ready.
    return '/settings';
  }
}

/** Decides where the trader starts each time "/" is shown; draws nothing and keeps no history entry. */
export function HomeRedirect() {
  const navigate = useNavigate();
  useEffect(() => {
    let current = true;
    void decideHome().then((target) => {
      if (current) navigate(target, { replace: true });
    });
    return () => {
      current = false;
    };
  }, [navigate]);
  return null;
}
