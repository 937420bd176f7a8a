/** The interface's ways of calling the native side. */

type BridgeModule = typeof import('./shellBridge');

export function isDesktopShell(): boolean {
  return typeof window !== 'undefined' && window.__velatrixShell != null;
}

let bridgeLoad: Promise<BridgeModule> | null = null;
let bridgeModule: BridgeModule | null = null;

function loadBridge(): Promise<BridgeModule> {
  bridgeLoad ??= import('./shellBridge').then((m) => (bridgeModule = m));
  return bridgeLoad;
}

/**
 * Calls a native command. Once the bridge module is in, the call goes out in
 * the caller's own turn: a click's vault questions then reach the native side
 * before the page renders the click, so the answers come back meanwhile.
 */
export function shellInvoke<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T> {
  if (bridgeModule) {
    // A missing shell rejects the call, as it does before the module is in.
    try {
      return bridgeModule.invoke(name, args) as Promise<T>;
    } catch (e) {
      return Promise.reject(e);
    }
  }
  return loadBridge().then((m) => m.invoke(name, args) as Promise<T>);
}

/** The vault bridge's way in, the same path as every other command. */
export function vaultInvoke<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T> {
  return shellInvoke<T>(name, args);
}
