import { CONFIG_TAB_IDS, type ConfigTabId } from '../texts/appIds';

/** The settings page's tabs, in the order of the tab bar. */
export const SETTINGS_TABS = CONFIG_TAB_IDS;

export type SettingsTab = ConfigTabId;

/** "0x1234…abcd": the first 6 characters, an ellipsis, the last 4. */
export function shortAddress(address: string): string {
  return address.length <= 10 ? address : `${address.slice(0, 6)}…${address.slice(-4)}`;
}
