/**
 * What the native `book_foto` command answers, for pages that run outside the
 * shell: the token check, GET /book on the CLOB host, the body text on 2xx,
 * "<status>|<first 200 characters>" otherwise, "0|<error>" without an answer.
 * The page harness's shell double answers the command with it.
 */
export async function bookFotoDouble(clobRestUrl: string, token: unknown): Promise<string> {
  if (typeof token !== 'string' || !/^[0-9]{1,100}$/.test(token)) throw '400|token inválido';
  let res: Response;
  let text: string;
  try {
    res = await fetch(`${clobRestUrl}/book?token_id=${token}`);
    text = new TextDecoder('utf-8').decode(await res.arrayBuffer());
  } catch (err) {
    throw `0|${err instanceof Error ? err.message : String(err)}`;
  }
  if (res.status >= 200 && res.status <= 299) return text;
  throw `${res.status}|${Array.from(text).slice(0, 200).join('')}`;
}
