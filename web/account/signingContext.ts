/**
 * The signing context of a token: the account's funder and signature type
 * with the market's negative-risk flag, tick size and exchange version. Held
 * in memory for the window's life; the market part also on disk for 30 days.
 */
import { cutId, cutText, logDiag } from '@app/diag';
import { accountOf, type TradingAccount } from './account';
import { clockOffset, syncClock } from './clock';
import { CLOB_REST_URL } from '@app/endpoints';
import { LOOKUP_TIMEOUT_MS } from '@app/fetchWithTimeout';
import { HttpError } from '@app/httpError';
import { errorText, isRecord } from '@app/guards';
import { requestJson, type RequestFailure } from '@app/requestJson';
import { hintedVersion, noteMarketVersion } from './marketVersionHints';
import { dropMarketMeta, readMarketMeta, writeMarketMeta, type MarketMeta } from './marketMetaCache';
import { scrubText } from './scrub';
import { loadSigningModules } from './signingModules';
import type { SigningContext } from './signingTypes';

const signingContextCache = new Map<string, SigningContext>();
const marketMetaPromises = new Map<string, Promise<MarketMeta>>();

/** Any JSON answer of the CLOB host as a record: what is not an object reads as an empty one. */
const asRecord = (v: unknown): Record<string, unknown> => (isRecord(v) ? v : {});

function clobFailure(f: RequestFailure): HttpError {
  if (f.kind === 'network') return new HttpError(0, f.message || 'Falha de rede no modo direto (VPN?)');
  return new HttpError(f.status, f.statusText);
}

/** A lookup the click may wait for: bounded, so a silent exchange fails it as no answer would. */
export async function clobGet(path: string): Promise<Record<string, unknown>> {
  const { data } = await requestJson(
    `${CLOB_REST_URL}${path}`,
    {},
    { parse: asRecord, fail: clobFailure, notJson: () => ({}), timeoutMs: LOOKUP_TIMEOUT_MS },
  );
  return data;
}

const CONDITION_ID = /^0x[0-9a-fA-F]{64}$/;

/** The market's condition id and the version its exchange record names (`v`), each null when unknown; never fails. */
async function listedVersion(token: string): Promise<{ condition: string | null; v: string | null }> {
  let condition: string | null = null;
  try {
    const cid = (await clobGet(`/markets-by-token/${encodeURIComponent(token)}`)).condition_id;
    if (typeof cid !== 'string' || !CONDITION_ID.test(cid)) return { condition, v: null };
    condition = cid;
    const v = (await clobGet(`/clob-markets/${cid}`)).v;
    return { condition, v: typeof v === 'string' && v !== '' ? v : null };
  } catch {
    return { condition, v: null };
  }
}

/** Asks the token's book when no book answer of the token or its market is held yet; never fails. */
async function readBookVersion(token: string, condition: string | null): Promise<void> {
  if (hintedVersion(token, condition, 'livro') !== null) return;
  try {
    const book = await clobGet(`/book?token_id=${encodeURIComponent(token)}`);
    noteMarketVersion(token, 'livro', book.version, book.market);
  } catch {
    // No book, no version from it: the catalogue's, if any, is next.
  }
}

/**
 * The market's exchange version, or null; never fails. The market record's
 * `v` when it has one; the exchange's public answers carry none, so else the
 * book answer's `version` (the window's snapshot, or the book asked here when
 * the lookup runs before it), else the catalogue record's of the token or its
 * market.
 */
export async function marketVersion(token: string): Promise<string | null> {
  const { condition, v } = await listedVersion(token);
  if (v !== null) return v;
  await readBookVersion(token, condition);
  return hintedVersion(token, condition);
}

export async function fetchSigningContext(token: string): Promise<Required<MarketMeta>> {
  const q = encodeURIComponent(token);
  const [negRisk, tickSize, versao] = await Promise.all([
    clobGet(`/neg-risk?token_id=${q}`),
    clobGet(`/tick-size?token_id=${q}`),
    marketVersion(token),
  ]);
  const tick = tickSize.minimum_tick_size ?? tickSize.tick_size ?? '0.01';
  const isV2 = versao === 'v2';
  return {
    neg_risk: isV2 ? false : negRisk.neg_risk === true,
    tick_size: String(tick),
    firme: isV2 || typeof negRisk.neg_risk === 'boolean',
    versao,
  };
}

/** One shared lookup per token; a failed one is dropped so the next call asks again. */
export function marketMetaFor(token: string): Promise<MarketMeta> {
  const held = marketMetaPromises.get(token);
  if (held) return held;
  const started = Date.now();
  const lookup = (async () => {
    const disk = readMarketMeta(token, Date.now());
    if (disk) {
      logDiag('assinatura.contexto', { token: cutId(token), de: 'disco', ms: Date.now() - started, versao: disk.versao });
      return disk;
    }
    const answer = await fetchSigningContext(token);
    if (answer.firme) writeMarketMeta(token, answer, Date.now());
    logDiag('assinatura.contexto', {
      token: cutId(token),
      de: 'rede',
      ms: Date.now() - started,
      versao: answer.versao,
      ...(answer.firme ? {} : { naoGuardado: true }),
    });
    return answer;
  })();
  marketMetaPromises.set(token, lookup);
  lookup.catch(() => {
    if (marketMetaPromises.get(token) === lookup) marketMetaPromises.delete(token);
  });
  return lookup;
}

function sameAccount(ctx: SigningContext, account: TradingAccount): boolean {
  return ctx.funder_address === account.funder && ctx.signature_type === account.signatureType;
}

/**
 * The token's context. A held context serves as long as no other account is
 * in force; with an account whose funder or signature type differs it is
 * built again.
 */
export async function signingContextFor(
  token: string,
  readAccount: () => TradingAccount | Promise<TradingAccount> = accountOf,
): Promise<SigningContext> {
  const held = signingContextCache.get(token);
  let account: TradingAccount;
  try {
    account = await readAccount();
  } catch (e) {
    if (held) return held;
    throw e;
  }
  if (held && sameAccount(held, account)) return held;
  const meta = await marketMetaFor(token);
  const ctx: SigningContext = {
    funder_address: account.funder,
    signature_type: account.signatureType,
    neg_risk: meta.neg_risk,
    tick_size: meta.tick_size,
    versao: meta.versao,
  };
  signingContextCache.set(token, ctx);
  return ctx;
}

/**
 * Forgets everything held for a token (memory, disk and a lookup in flight),
 * for when the exchange says the market trades on another version.
 */
export function forgetSigningContext(token: string): void {
  signingContextCache.delete(token);
  marketMetaPromises.delete(token);
  dropMarketMeta(token);
}

export async function negRiskOf(token: string): Promise<boolean> {
  return (await signingContextFor(token)).neg_risk;
}

/** The market's version: a held context answers it whichever account is in force, without asking the vault. */
export async function versionOf(token: string): Promise<string | null> {
  const held = signingContextCache.get(token);
  if (held) return held.versao;
  return (await signingContextFor(token)).versao;
}

/** Loads the modules, the clock and the tokens' contexts together; never fails. */
export async function warmUpSigning(tokens: readonly string[]): Promise<void> {
  const started = Date.now();
  const ids = [...new Set(tokens.map((t) => String(t ?? '').trim()).filter((t) => t !== ''))];
  const [modules, clock, ...contexts] = await Promise.allSettled([
    loadSigningModules(),
    syncClock(),
    ...ids.map((t) => signingContextFor(t)),
  ]);
  const firstFailure = [modules, clock, ...contexts].find((r): r is PromiseRejectedResult => r.status === 'rejected');
  logDiag('assinatura.aquecida', {
    ms: Date.now() - started,
    tokens: ids.length,
    modulos: modules.status === 'fulfilled',
    contextos: contexts.filter((r) => r.status === 'fulfilled').length,
    relogioSeg: clockOffset(),
    ...(firstFailure ? { erro: cutText(scrubText(errorText(firstFailure.reason)), 80) } : {}),
  });
}
