import { describe, expect, it } from 'vitest';
import { parseEndpointOverrides } from './endpointOverrides';

describe('parseEndpointOverrides', () => {
  it.each([
    ['not an object', 'https://127.0.0.1:1', {}],
    ['null', null, {}],
    [
      'known names with addresses',
      { CLOB_REST_URL: 'https://127.0.0.1:4001', CLOB_MARKET_WS_URL: 'wss://127.0.0.1:4002/ws/market' },
      { CLOB_REST_URL: 'https://127.0.0.1:4001', CLOB_MARKET_WS_URL: 'wss://127.0.0.1:4002/ws/market' },
    ],
    ['an unknown name', { SOMETHING_URL: 'https://127.0.0.1:1' }, {}],
    ['the builder code is no endpoint', { BUILDER_CODE: 'https://127.0.0.1:1' }, {}],
    ['a value that is not a text', { API_URL: 5 }, {}],
    ['a value that is no address', { API_URL: '127.0.0.1:1/api' }, {}],
    ['another scheme', { API_URL: 'javascript:alert(1)' }, {}],
    ['an inherited name', Object.create({ API_URL: 'https://127.0.0.1:1/api' }), {}],
  ])('%s', (_what, value, expected) => {
    expect(parseEndpointOverrides(value)).toEqual(expected);
  });
});
