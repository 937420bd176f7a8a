export { HEALTH, HEALTH_COLORS, type HealthLevel } from './constants';
export {
  exchangeInTrouble,
  exchangeTroubleHelp,
  noteExchangeRefusal,
  summarizeStatus,
  useExchangeStatus,
  withRefusal,
  type ExchangeStatus,
  type StatusPageSummary,
} from './exchangeStatus';
export {
  classifyRegion,
  isRegionRestricted,
  noteRegionError,
  readGeoblock,
  refreshRegion,
  regionDisplayName,
  useRegionStatus,
  type GeoblockAnswer,
  type RegionVerdict,
} from './region';
export { clobLevel, headline, latencyLevel, measureLatency, sparklinePaths } from './latency';
export { RegionBadge } from './RegionBadge';
export { ConnectionPanel } from './ConnectionPanel';
