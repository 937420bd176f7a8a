/**
 * Which of the signing key and the trading-API credentials are armed for one
 * order: from the order's own vault reads when it started them, so it waits
 * for the bridge once, else by asking the vault.
 */
import type { OrderReads } from '@account/orderRequests';

export interface ArmedQuestions {
  hasSigningKey(): Promise<boolean>;
  hasL2Creds(): Promise<boolean>;
}

export function armedFor(reads: OrderReads | undefined, ask: ArmedQuestions): Promise<{ key: boolean; creds: boolean }> {
  if (reads) return reads.armed;
  return Promise.all([ask.hasSigningKey(), ask.hasL2Creds()]).then(([key, creds]) => ({ key, creds }));
}
