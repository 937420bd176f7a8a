/** The nickname bound to the trading account, on the vendor's default server. */
import { centralPaths } from '@app/apiPaths';
import { fetchCentral } from '@app/central';
import { signingClients } from '@account/signingModules';
import { signingTexts } from '@account/texts';
import { getL2Creds } from '@account/vault';
import { isRecord } from '@app/guards';
import { bindMessage, bindNicknameText } from './records';

/** Binds (or, with an empty text, clears) the nickname; the answer is returned as it came. */
export async function bindNickname(nickname: string): Promise<unknown> {
  const funder = (await getL2Creds())?.funder;
  if (!funder) throw new Error(signingTexts().configureAntesDoNickname);
  const text = bindNicknameText(nickname);
  const { walletClient } = await signingClients();
  const signature = await walletClient.signMessage({ message: bindMessage(funder, text) });
  return fetchCentral(centralPaths.nickname(), {
    method: 'POST',
    body: JSON.stringify({ address: funder, nickname: text === '' ? null : text, signature }),
  });
}

/** The nickname bound to an address; null when none is, or on any failure. */
export async function nicknameOf(address: string): Promise<string | null> {
  try {
    return await fetchCentral(centralPaths.nicknameOf(address), {}, (v) =>
      isRecord(v) && typeof v.nickname === 'string' ? v.nickname : null,
    );
  } catch {
    return null;
  }
}
