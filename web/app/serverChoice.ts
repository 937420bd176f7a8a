import { API_URL } from './endpoints';

/** The central server in force, as stored under `velatrix_servidor`. */
export interface ServerChoice {
  nome: string;
  api: string;
  fixo: boolean;
  em: number;
}

export const SERVER_CHOICE_KEY = 'velatrix_servidor';
export const SERVER_REASON_KEY = 'velatrix_servidor_motivo';
export const LEGACY_SERVER_PREF_KEY = 'velatrix_servidor_pref';

const SERVER_API_URL = /^https:\/\/[^\s/]+(\/[^\s]*)?\/api$/;

export function isServerApiUrl(api: unknown): api is string {
  return typeof api === 'string' && SERVER_API_URL.test(api);
}

export function readStoredServerChoice(): ServerChoice | null {
  let raw: string | null;
  try {
    raw = localStorage.getItem(SERVER_CHOICE_KEY);
  } catch {
    return null;
  }
  if (raw == null) return null;
  try {
    const v = JSON.parse(raw) as Partial<ServerChoice> | null;
    if (!v || typeof v !== 'object' || typeof v.nome !== 'string' || !isServerApiUrl(v.api)) return null;
    return { nome: v.nome, api: v.api, fixo: Boolean(v.fixo), em: typeof v.em === 'number' ? v.em : 0 };
  } catch {
    return null;
  }
}

// A ladder window keeps the server it started with for its whole life, so an
// open ladder is not moved when the main window adopts another server.
let ladderChoice: { value: ServerChoice | null } | null = null;

function inLadderWindow(): boolean {
  return typeof location !== 'undefined' && location.pathname === '/ladder';
}

export function currentServerChoice(): ServerChoice | null {
  if (!inLadderWindow()) return readStoredServerChoice();
  ladderChoice ??= { value: readStoredServerChoice() };
  return ladderChoice.value;
}

export function defaultApiBase(): string {
  return API_URL;
}

export function currentApiBase(): string {
  return currentServerChoice()?.api ?? API_URL;
}

/** The websocket base of an API base: ws(s) scheme, without the closing "/api". */
export function wsBaseOf(apiBase: string): string {
  return apiBase.replace(/^http/, 'ws').replace(/\/api\/?$/, '');
}

export function currentWsBase(): string {
  return wsBaseOf(currentApiBase());
}

export function currentServerName(): string {
  return currentServerChoice()?.nome ?? 'central';
}

/** Test seam: forgets the ladder window's remembered choice. */
export function resetServerChoiceMemory(): void {
  ladderChoice = null;
}
