/**
 * The update client of this page: asks the shell's updater at most every six
 * hours, holds the one pending update, downloads and installs it. Each page
 * keeps its own state.
 */
import { isDesktopShell } from '../shell';
import type { PendingUpdate, UpdaterDownloadEvent } from '../shellBridge';
import { currentTexts } from '../texts';

export interface UpdateInfo {
  version: string;
  /** The release notes without surrounding white space; empty when there are none. */
  notes: string;
  date: string | null;
}

export interface UpdateProgress {
  /** Bytes received so far. */
  baixado: number;
  /** Bytes expected; 0 while unknown. */
  total: number;
}

export const CHECK_INTERVAL_MS = 21_600_000;

let pending: PendingUpdate | null = null;
let lastCheck = 0;
let downloadStarted = false;

/** Forgets this page's update state (tests). */
export function resetUpdateClient() {
  pending = null;
  lastCheck = 0;
  downloadStarted = false;
}

const infoOf = (p: PendingUpdate): UpdateInfo => ({
  version: p.version,
  notes: typeof p.body === 'string' ? p.body.trim() : '',
  date: p.date ?? null,
});

const bridge = () => import('../shellBridge');

/** The offered update, from memory within six hours of a successful check (or once a download started). */
export async function checkForUpdate(force = false): Promise<UpdateInfo | null> {
  if (!isDesktopShell()) return null;
  if (downloadStarted || (!force && lastCheck !== 0 && Date.now() - lastCheck < CHECK_INTERVAL_MS)) {
    return pending ? infoOf(pending) : null;
  }
  try {
    const { updater } = await bridge();
    const answer = await updater.check();
    lastCheck = Date.now();
    const previous = pending;
    pending = null;
    if (previous) void updater.release(previous.rid).catch(() => {});
    pending = answer;
    return pending ? infoOf(pending) : null;
  } catch (error) {
    console.warn('[updater] checagem falhou (ignorado):', error);
    return null;
  }
}

function noPendingUpdate(): Error {
  return new Error(currentTexts().assinatura.semAtualizacaoPendente);
}

/** Downloads and verifies the pending update, reporting progress as the shell's events come. */
export async function downloadUpdate(onProgress?: (progress: UpdateProgress) => void): Promise<void> {
  if (!isDesktopShell()) return;
  if (!pending) throw noPendingUpdate();
  downloadStarted = true;
  const rid = pending.rid;
  const progress: UpdateProgress = { baixado: 0, total: 0 };
  const { updater, listen, SHELL_EVENTS } = await bridge();
  const unlisten = listen(SHELL_EVENTS.updaterDownload, (payload) => {
    const e = payload as UpdaterDownloadEvent | null;
    if (typeof e !== 'object' || e === null || e.rid !== rid) return;
    if (e.event === 'started') {
      progress.total = Number(e.contentLength) || 0;
      progress.baixado = 0;
    } else if (e.event === 'progress') {
      progress.baixado += Number(e.chunkLength) || 0;
    } else if (e.event === 'finished') {
      if (progress.total === 0) progress.total = progress.baixado;
    } else {
      return;
    }
    onProgress?.({ ...progress });
  });
  try {
    await updater.download(rid);
  } finally {
    unlisten();
  }
}

/** Installs the downloaded update and restarts the application. */
export async function installUpdateAndRelaunch(): Promise<void> {
  if (!isDesktopShell()) return;
  if (!pending) throw noPendingUpdate();
  const { updater, restartApp } = await bridge();
  await updater.install(pending.rid);
  await restartApp();
}

/** The number of open ladder windows; 0 on any error. */
export async function countLadderWindows(): Promise<number> {
  if (!isDesktopShell()) return 0;
  try {
    const { shellWindow } = await bridge();
    const labels = await shellWindow.list();
    return labels.filter((l) => l.startsWith('ladder-')).length;
  } catch {
    return 0;
  }
}
