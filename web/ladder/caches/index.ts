export {
  PNL_CACHE_PREFIX,
  PNL_CACHE_TTL_MS,
  purgeExpiredPnlCache,
  readPnlCache,
  writePnlCache,
  type PnlCacheEntry,
} from './pnlCache';
export {
  FILLS_SEEN_MAX,
  FILLS_SEEN_PREFIX,
  FILLS_SEEN_TTL_MS,
  flushFillsSeen,
  purgeExpiredFillsSeen,
  readFillsSeen,
  saveFillsSeenSoon,
  writeFillsSeen,
  type FillsSeenRecord,
} from './fillsSeen';
