/** What names a ladder to open; the window layer turns it into a ladder window's address. */
export interface LadderTarget {
  /** The token the ladder shows; nothing is opened without it. */
  tokenId: string;
  title: string;
  oppTokenId?: string;
  oppLabel?: string;
  conditionId?: string;
  eventId?: string;
}
