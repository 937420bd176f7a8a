/**
 * The page side of the native shell's bridge. The shell injects
 * `window.__velatrixShell` at document start; this module is the only code
 * that touches it.
 */
export type Unlisten = () => void;

export interface ShellBridge {
  /** Resolves with the reply, rejects with the refusal's plain text. */
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Listens to events sent to this window's label. */
  listen(event: string, handler: (payload: unknown) => void): Unlisten;
}

declare global {
  interface Window {
    __velatrixShell?: ShellBridge;
  }
}

function bridge(): ShellBridge {
  const b = typeof window !== 'undefined' ? window.__velatrixShell : undefined;
  if (!b) throw new Error('desktop shell not present');
  return b;
}

export function invoke(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  return bridge().invoke(name, args);
}

export function listen(event: string, handler: (payload: unknown) => void): Unlisten {
  return bridge().listen(event, handler);
}
