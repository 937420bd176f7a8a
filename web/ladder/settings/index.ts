export { SettingSelect, SettingSlider, SettingToggle } from './controls';
export { LadderGridTab } from './LadderGridTab';
export { LadderKeysTab } from './LadderKeysTab';
export { LadderSettingsDialog } from './LadderSettingsDialog';
export { LADDER_SETTINGS_TABS, LadderSettingsPanel, type LadderSettingsTab } from './LadderSettingsPanel';
export { LadderSkinTab } from './LadderSkinTab';
export { committedStakes, LadderValuesTab, MAX_STAKES } from './LadderValuesTab';
export { LadderPreview, LadderSkinPreview, PREVIEW_ROWS, type PreviewRow } from './previews';
