/**
 * The page side of the native shell's bridge. The shell injects
 * `window.__velatrixShell` at document start; this module is the only code
 * that touches it.
 */
export type Unlisten = () => void;

export interface ShellBridge {
  /** The label of the window this page runs in ("main", "ladder-…"). */
  readonly label: string;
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

/** The label of the current window. */
export function currentLabel(): string {
  return bridge().label;
}

// ---- the shell's own services (granted by the manifest to "main" and "ladder-*")

/** Events the shell sends to a window about itself. */
export const SHELL_EVENTS = {
  /** payload `PhysicalSize`: the window's new inner size. */
  windowResized: 'shell:window.resized',
  /** payload `{ label, error }`: a window this page asked for was not created. */
  windowCreateFailed: 'shell:window.create_failed',
  /** payload `UpdaterDownloadEvent`: a download of the updater, before its reply. */
  updaterDownload: 'shell:updater.download',
} as const;

export type UpdaterDownloadEvent =
  | { rid: number; event: 'started'; contentLength: number }
  | { rid: number; event: 'progress'; chunkLength: number }
  | { rid: number; event: 'finished' };

/** What the updater's check answers for an offered update. */
export interface PendingUpdate {
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
  /** The shell's handle of the offered update; released with `updater.release`. */
  rid: number;
}

/** The updater's services; each rejects with the shell's text. */
export const updater = {
  check: () => invoke('shell:updater.check') as Promise<PendingUpdate | null>,
  download: (rid: number) => invoke('shell:updater.download', { rid }) as Promise<null>,
  install: (rid: number) => invoke('shell:updater.install', { rid }) as Promise<null>,
  release: (rid: number) => invoke('shell:resources.close', { rid }) as Promise<null>,
};

export interface PhysicalSize {
  width: number;
  height: number;
}

export interface PhysicalPosition {
  x: number;
  y: number;
}

export interface WindowCreateFailed {
  label: string;
  error: string;
}

/** Options of a new web-view window; sizes and positions in logical pixels. */
export interface WindowOptions {
  label: string;
  /** A path of the application's own origin, e.g. "/ladder?token=…". */
  url: string;
  title?: string;
  width?: number;
  height?: number;
  minWidth?: number;
  minHeight?: number;
  x?: number;
  y?: number;
  resizable?: boolean;
  decorations?: boolean;
  alwaysOnTop?: boolean;
  focus?: boolean;
  visible?: boolean;
  center?: boolean;
  /** macOS only; ignored elsewhere. */
  titleBarStyle?: string;
  hiddenTitle?: boolean;
}

const on = (label?: string) => (label === undefined ? {} : { label });

/** Window operations; each acts on the calling window unless a label is given. */
export const shellWindow = {
  create: (options: WindowOptions) => invoke('shell:window.create', { ...options }) as Promise<null>,
  list: () => invoke('shell:window.list') as Promise<string[]>,
  setFocus: (label?: string) => invoke('shell:window.set_focus', on(label)) as Promise<null>,
  close: (label?: string) => invoke('shell:window.close', on(label)) as Promise<null>,
  minimize: (label?: string) => invoke('shell:window.minimize', on(label)) as Promise<null>,
  setTitle: (title: string, label?: string) => invoke('shell:window.set_title', { title, ...on(label) }) as Promise<null>,
  setSize: (width: number, height: number, label?: string) =>
    invoke('shell:window.set_size', { width, height, ...on(label) }) as Promise<null>,
  setMinSize: (width: number, height: number, label?: string) =>
    invoke('shell:window.set_min_size', { width, height, ...on(label) }) as Promise<null>,
  setAlwaysOnTop: (onTop: boolean, label?: string) =>
    invoke('shell:window.set_always_on_top', { onTop, ...on(label) }) as Promise<null>,
  innerSize: (label?: string) => invoke('shell:window.inner_size', on(label)) as Promise<PhysicalSize>,
  outerPosition: (label?: string) => invoke('shell:window.outer_position', on(label)) as Promise<PhysicalPosition>,
  outerSize: (label?: string) => invoke('shell:window.outer_size', on(label)) as Promise<PhysicalSize>,
  scaleFactor: (label?: string) => invoke('shell:window.scale_factor', on(label)) as Promise<number>,
  startDragging: () => invoke('shell:window.start_dragging') as Promise<null>,
};

/** Hands an address to the system browser; refused outside the opener's scope. */
export const openUrl = (url: string) => invoke('shell:opener.open_url', { url }) as Promise<null>;

/** Restarts the application. */
export const restartApp = () => invoke('shell:process.restart') as Promise<null>;

/** The application's version ("0.1.26"). */
export const appVersion = () => invoke('shell:app.version') as Promise<string>;
