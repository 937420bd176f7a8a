/** The interface's ways of calling the native side. */

type BridgeModule = typeof import('./shellBridge');

export function isDesktopShell(): boolean {
  return typeof window !== 'undefined' && window.__velatrixShell != null;
}

let bridgeLoad: Promise<BridgeModule> | null = null;

/** Calls a native command; the first use starts the one load of the bridge module. */
export function shellInvoke<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T> {
  bridgeLoad ??= import('./shellBridge');
  return bridgeLoad.then((m) => m.invoke(name, args) as Promise<T>);
}

/** The vault bridge's way in: goes through the module loader on every call. */
export async function vaultInvoke<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T> {
  const m = await import('./shellBridge');
  return m.invoke(name, args) as Promise<T>;
}
