import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startPeers, type Peers } from '@peers/peers';
import type { PeerAnswer } from '@peers/registry';
import { requestJson, type RequestFailure, type RequestSpec } from './requestJson';

let peers: Peers;
beforeAll(async () => {
  peers = await startPeers();
});
afterAll(() => peers.stop());
beforeEach(() => peers.reset());

class Failed extends Error {
  constructor(readonly failure: RequestFailure) {
    super(failure.message);
  }
}

const asIs = (v: unknown) => v;
const spec = (extra: Partial<RequestSpec<unknown>> = {}): RequestSpec<unknown> => ({
  parse: asIs,
  fail: (f) => new Failed(f),
  ...extra,
});

async function failureOf(answer: PeerAnswer, extra: Partial<RequestSpec<unknown>> = {}): Promise<RequestFailure> {
  peers.queue('clob', 'GET', '/x', answer);
  const err: unknown = await requestJson(`${peers.url('clob')}/x`, {}, spec(extra)).catch((e: unknown) => e);
  if (!(err instanceof Failed)) throw new Error(`expected a failure, got ${String(err)}`);
  return err.failure;
}

const jsonError = (() => {
  try {
    JSON.parse('oops');
  } catch (e) {
    return (e as Error).message;
  }
  return '';
})();

describe('requestJson', () => {
  it('gives the parsed record with the status and headers of a 2xx answer', async () => {
    peers.queue('clob', 'GET', '/x', { status: 201, body: { n: '2' }, headers: { ETag: '"e"' } });
    const answer = await requestJson(`${peers.url('clob')}/x`, {}, spec({ parse: (v) => Number((v as { n: string }).n) }));
    expect(answer.data).toBe(2);
    expect(answer.status).toBe(201);
    expect(answer.headers.get('etag')).toBe('"e"');
  });

  it.each<[string, PeerAnswer, Partial<RequestFailure>]>([
    [
      'a non-2xx answer with a JSON body',
      { status: 404, body: { detail: 'd' } },
      { kind: 'status', status: 404, statusText: 'Not Found', message: 'Not Found', body: { detail: 'd' } },
    ],
    [
      'a non-2xx answer that is not JSON',
      { status: 500, body: '<html>' },
      { kind: 'status', status: 500, statusText: 'Internal Server Error', body: undefined },
    ],
    [
      'an answer without a status text',
      { status: 502, statusText: '', body: '' },
      { kind: 'status', status: 502, statusText: 'HTTP 502', message: 'HTTP 502' },
    ],
    ['a 2xx body that is not JSON', { status: 200, body: 'oops' }, { kind: 'json', status: 200, message: jsonError }],
    ['an empty 204 answer', { status: 204 }, { kind: 'json', status: 204 }],
  ])('fails on %s', async (_, answer, expected) => {
    expect(await failureOf(answer)).toMatchObject(expected);
  });

  it("fails with the parser's text when the record does not fit", async () => {
    const parse = () => {
      throw new Error('not a book');
    };
    expect(await failureOf({ body: [1] }, { parse })).toMatchObject({ kind: 'shape', status: 200, message: 'not a book' });
  });

  it('lets the caller read a 2xx body that is not JSON as a value of its own', async () => {
    peers.queue('clob', 'GET', '/x', { body: 'oops' });
    const answer = await requestJson(`${peers.url('clob')}/x`, {}, spec({ notJson: () => 'none' }));
    expect(answer).toMatchObject({ data: 'none', status: 200 });
  });

  it("fails with status 0 and the platform's text when no answer arrives", async () => {
    const err: unknown = await requestJson('https://127.0.0.1:1/x', {}, spec()).catch((e: unknown) => e);
    expect(err).toBeInstanceOf(Failed);
    const f = (err as Failed).failure;
    expect(f).toMatchObject({ kind: 'network', status: 0, statusText: '' });
    expect(f.message).not.toBe('');
  });

  // A bound of 150 ms against an answer that never comes (or whose body never ends) cannot flake.
  it.each<[string, PeerAnswer]>([
    ['no answer at all', { hang: true }],
    ['a body that never ends', { body: { n: 1 }, bodyDelayMs: 60_000 }],
  ])('with `timeoutMs`, fails as no answer with the seconds waited on %s', async (_, answer) => {
    expect(await failureOf(answer, { timeoutMs: 150 })).toMatchObject({
      kind: 'network',
      status: 0,
      message: 'sem resposta em 0s',
    });
  });

  it('with `timeoutMs`, an answer in time is read as without one', async () => {
    peers.queue('clob', 'GET', '/x', { body: { n: 1 } });
    expect((await requestJson(`${peers.url('clob')}/x`, {}, spec({ timeoutMs: 5_000 }))).data).toEqual({ n: 1 });
  });
});
