/**
 * The page side of the native shell's bridge. The shell injects
 * `window.__velatrixShell` at document start; this module is the only code
 * that touches it. Every answer of the shell's own services is read through
 * its record's schema below; an answer that does not fit rejects the call the
 * way a refusal does, with a plain text.
 */
import * as v from 'valibot';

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

/** Calls a shell service and reads its reply by `schema`; a reply that does not fit rejects with a text. */
async function call<T>(name: string, args: Record<string, unknown>, schema: v.GenericSchema<unknown, T>): Promise<T> {
  const read = v.safeParse(schema, await invoke(name, args));
  if (read.success) return read.output;
  throw `unexpected reply of \`${name}\`: ${v.summarize(read.issues)}`;
}

/** The reply of a service that answers nothing but its success. */
const Done = v.null();
const Finite = v.pipe(v.number(), v.finite());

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

const PendingUpdateReply: v.GenericSchema<unknown, PendingUpdate | null> = v.nullable(
  v.object({
    version: v.string(),
    currentVersion: v.string(),
    date: v.nullable(v.string()),
    body: v.nullable(v.string()),
    rawJson: v.unknown(),
    rid: Finite,
  }),
);

/** The updater's services; each rejects with the shell's text. */
export const updater = {
  check: () => call('shell:updater.check', {}, PendingUpdateReply),
  download: (rid: number) => call('shell:updater.download', { rid }, Done),
  install: (rid: number) => call('shell:updater.install', { rid }, Done),
  release: (rid: number) => call('shell:resources.close', { rid }, Done),
};

export interface PhysicalSize {
  width: number;
  height: number;
}

export interface PhysicalPosition {
  x: number;
  y: number;
}

const PhysicalSizeReply: v.GenericSchema<unknown, PhysicalSize> = v.object({ width: Finite, height: Finite });
const PhysicalPositionReply: v.GenericSchema<unknown, PhysicalPosition> = v.object({ x: Finite, y: Finite });
const LabelsReply = v.array(v.string());
const ScaleFactorReply = v.pipe(Finite, v.gtValue(0));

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
  create: (options: WindowOptions) => call('shell:window.create', { ...options }, Done),
  list: () => call('shell:window.list', {}, LabelsReply),
  setFocus: (label?: string) => call('shell:window.set_focus', on(label), Done),
  close: (label?: string) => call('shell:window.close', on(label), Done),
  minimize: (label?: string) => call('shell:window.minimize', on(label), Done),
  setTitle: (title: string, label?: string) => call('shell:window.set_title', { title, ...on(label) }, Done),
  setSize: (width: number, height: number, label?: string) =>
    call('shell:window.set_size', { width, height, ...on(label) }, Done),
  setMinSize: (width: number, height: number, label?: string) =>
    call('shell:window.set_min_size', { width, height, ...on(label) }, Done),
  setAlwaysOnTop: (onTop: boolean, label?: string) => call('shell:window.set_always_on_top', { onTop, ...on(label) }, Done),
  innerSize: (label?: string) => call('shell:window.inner_size', on(label), PhysicalSizeReply),
  outerPosition: (label?: string) => call('shell:window.outer_position', on(label), PhysicalPositionReply),
  outerSize: (label?: string) => call('shell:window.outer_size', on(label), PhysicalSizeReply),
  scaleFactor: (label?: string) => call('shell:window.scale_factor', on(label), ScaleFactorReply),
  startDragging: () => call('shell:window.start_dragging', {}, Done),
};

/** Hands an address to the system browser; refused outside the opener's scope. */
export const openUrl = (url: string) => call('shell:opener.open_url', { url }, Done);

/** Restarts the application. */
export const restartApp = () => call('shell:process.restart', {}, Done);

/** The application's version ("0.1.26"). */
export const appVersion = () => call('shell:app.version', {}, v.string());
