/**
 * Obtaining the trading-API credentials: prove control of the key with
 * level-1 headers, ask the exchange to create an API key, and when it gives
 * none (the key already has one, or the request failed) derive the existing
 * one. Every request is our own, through `requestJson`.
 */
import * as v from 'valibot';
import type { LocalAccount } from 'viem/accounts';
import { LOOKUP_TIMEOUT_MS } from '@app/fetchWithTimeout';
import { requestJson } from '@app/requestJson';
import { l1Headers, type L1Headers } from './authHeaders';
import { fetchServerTime } from './clock';
import { CLOB_REST_URL } from '@app/endpoints';
import { accountOfKey, loadSigningModules } from './signingModules';
import { errorText } from '@app/guards';
import { scrubText } from './scrub';
import { signingTexts } from './texts';
import { armL2Creds, getSigningKey, type L2Creds } from './vault';

type CredsRecord = Pick<L2Creds, 'key' | 'secret' | 'passphrase'>;

const NOTE_CHARS = 120;

/** The exchange's answer with a complete key: three non-empty texts. */
const CredsAnswer = v.object({
  apiKey: v.pipe(v.string(), v.nonEmpty()),
  secret: v.pipe(v.string(), v.nonEmpty()),
  passphrase: v.pipe(v.string(), v.nonEmpty()),
});
const parseCredsAnswer = v.parser(CredsAnswer);

/** The record of an answer, or null for a failed request, a non-2xx answer or one without a complete key. */
async function requestCreds(method: 'POST' | 'GET', path: string, headers: L1Headers): Promise<CredsRecord | null> {
  try {
    const { data } = await requestJson(
      `${CLOB_REST_URL}${path}`,
      { method, headers: { ...headers } },
      {
        parse: parseCredsAnswer,
        // Every failure means the same here: this way gave no key. A silent exchange too, after the bound.
        fail: () => new Error(),
        timeoutMs: LOOKUP_TIMEOUT_MS,
      },
    );
    return { key: data.apiKey, secret: data.secret, passphrase: data.passphrase };
  } catch {
    return null;
  }
}

/** Level-1 headers at the exchange's clock; without an answer from its clock nothing is signed. */
async function headersAtServerTime(account: LocalAccount): Promise<L1Headers> {
  const t = await fetchServerTime();
  if (t === null) throw new Error('GET /time sem resposta válida');
  return l1Headers(account, Math.floor(t));
}

export async function createOrDeriveL2(_route: 'direct' = 'direct', remember = false): Promise<CredsRecord> {
  const key = await getSigningKey();
  if (!key) throw new Error(signingTexts().armePrimeiro);
  const account = accountOfKey(await loadSigningModules(), key);

  const notes: string[] = [];
  let record: CredsRecord | null = null;
  let lastHeaders: L1Headers | undefined;
  try {
    lastHeaders = await headersAtServerTime(account);
    record = await requestCreds('POST', '/auth/api-key', lastHeaders);
    if (!record) {
      lastHeaders = await headersAtServerTime(account);
      record = await requestCreds('GET', '/auth/derive-api-key', lastHeaders);
    }
  } catch (e) {
    const text = scrubText(errorText(e), [key, lastHeaders?.POLY_SIGNATURE]);
    notes.push(`direta: ${text.slice(0, NOTE_CHARS)}`);
    record = null;
  }

  if (!record) {
    const suffix = notes.length ? ` (${notes.join(' | ')})` : '';
    throw new Error(`${signingTexts().semCredenciais}${suffix}`);
  }
  await armL2Creds({ key: record.key, secret: record.secret, passphrase: record.passphrase }, remember);
  return record;
}
