/** The settings page ("/settings"). */
export function SettingsPage() {
  return null;
}
