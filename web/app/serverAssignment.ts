import { logDiag } from '@app/diag';
import { API_URL } from './endpoints';
import { errorText, isRecord } from './guards';
import { requestJson, type RequestFailure } from './requestJson';
import { TimeoutError, fetchWithTimeout, withTimeout } from './fetchWithTimeout';
import { centralPaths } from './apiPaths';
import {
  LEGACY_SERVER_PREF_KEY,
  SERVER_CHOICE_KEY,
  SERVER_REASON_KEY,
  type ServerChoice,
  currentServerChoice,
  currentServerName,
  isServerApiUrl,
} from './serverChoice';

/** The distributor's answer to a server assignment. */
export interface ServerAssignment {
  nome: unknown;
  api: unknown;
  fixo: unknown;
}

export interface ProbeResult {
  ok: boolean;
  tentativas?: number;
  detalhe?: string;
}

export const DISTRIBUTOR_TIMEOUT_MS = 5_000;
export const PROBE_TIMEOUTS_MS = [3_000, 6_000] as const;

function quietly(op: () => void): void {
  try {
    op();
  } catch {
    // storage errors leave the interface on the value it read
  }
}

function saveReason(texto: string): void {
  quietly(() => localStorage.setItem(SERVER_REASON_KEY, JSON.stringify({ texto: texto.slice(0, 120), em: Date.now() })));
}

/** Is a server alive: GET /auth/time, 3 s and then 6 s, no pause between. */
export async function probeServer(api: string): Promise<ProbeResult> {
  let detalhe = '';
  for (const [i, ms] of PROBE_TIMEOUTS_MS.entries()) {
    try {
      const res = await fetchWithTimeout(api + centralPaths.authTime(), { method: 'GET' }, ms);
      if (res.ok) return { ok: true, tentativas: i + 1 };
      detalhe = `HTTP ${res.status}`;
    } catch (err) {
      detalhe = err instanceof TimeoutError ? err.message : 'erro de rede';
    }
  }
  return { ok: false, detalhe };
}

/** Any JSON answer as an assignment; its fields are judged by `assignServer`. */
function parseAssignment(answer: unknown): ServerAssignment {
  if (!isRecord(answer)) return { nome: undefined, api: undefined, fixo: undefined };
  return { nome: answer.nome, api: answer.api, fixo: answer.fixo };
}

const distributorFailure = (f: RequestFailure) => new Error(f.kind === 'status' ? `distribuidor ${f.status}` : f.message);

async function askDistributor(wallet: string): Promise<ServerAssignment> {
  const url = API_URL + centralPaths.serverAssign(wallet);
  return withTimeout(DISTRIBUTOR_TIMEOUT_MS, async (signal) => {
    const { data } = await requestJson(url, { method: 'GET', signal }, { parse: parseAssignment, fail: distributorFailure });
    return data;
  });
}

/**
 * Asks the distributor which server serves this trading account, probes it
 * and adopts it. Never fails: when the distributor cannot be reached the last
 * known server stays in force.
 */
export async function assignServer(wallet?: string | null): Promise<ServerChoice | null> {
  quietly(() => localStorage.removeItem(LEGACY_SERVER_PREF_KEY));
  if (!wallet) return currentServerChoice();

  const started = Date.now();
  const ms = () => Date.now() - started;
  let answer: ServerAssignment;
  try {
    answer = await askDistributor(wallet);
  } catch (err) {
    const message = errorText(err).slice(0, 60);
    const nome = currentServerName();
    saveReason(`${nome}: distribuidor sem resposta (${message}), ficou o último conhecido`);
    logDiag('servidor.escolhido', { nome, motivo: `sem resposta: ${message}` });
    return currentServerChoice();
  }

  if (!isServerApiUrl(answer.api)) {
    quietly(() => localStorage.removeItem(SERVER_CHOICE_KEY));
    saveReason('central: sem distribuidor');
    logDiag('servidor.escolhido', { nome: 'central', motivo: 'sem distribuidor', ms: ms() });
    return null;
  }

  const nome = String(answer.nome);
  const probe = await probeServer(answer.api);
  if (!probe.ok) {
    const motivo = `${nome} não respondeu (${probe.detalhe})`;
    quietly(() => localStorage.removeItem(SERVER_CHOICE_KEY));
    saveReason(`central: ${motivo}`);
    logDiag('servidor.escolhido', { nome: 'central', motivo, ms: ms() });
    return null;
  }

  const choice: ServerChoice = { nome, api: answer.api, fixo: Boolean(answer.fixo), em: Date.now() };
  quietly(() => localStorage.setItem(SERVER_CHOICE_KEY, JSON.stringify(choice)));
  const second = probe.tentativas === 2 ? ', 2ª tentativa' : '';
  saveReason(`${nome}: ${choice.fixo ? 'distribuidor' : 'desvio do distribuidor'}${second}`);
  logDiag('servidor.escolhido', { nome, fixo: choice.fixo, tentativas: probe.tentativas, ms: ms() });
  return choice;
}
