import './bookStoreSetup';

/** One ladder window ("/ladder" with its query). */
export function LadderPage() {
  return null;
}
