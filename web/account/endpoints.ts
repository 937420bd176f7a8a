// Interim: the exchange's hosts until the frame's endpoint constants are merged.
const env = import.meta.env;
export const CLOB_REST_URL: string = env.VITE_CLOB_REST_URL || 'https://clob.polymarket.com';
export const DATA_API_URL: string = env.VITE_DATA_API_URL || 'https://data-api.polymarket.com';
export const GAMMA_API_URL: string = env.VITE_GAMMA_API_URL || 'https://gamma-api.polymarket.com';
export const BUILDER_CODE: string = env.VITE_BUILDER_CODE || `0x${'0'.repeat(64)}`;
