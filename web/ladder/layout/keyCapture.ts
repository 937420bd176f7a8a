/**
 * Set while the settings panel waits for a new key: the window's own key
 * handlers stay silent until the capture ends.
 */
let capturing = false;

export function isCapturingKeys(): boolean {
  return capturing;
}

export function setCapturingKeys(on: boolean): void {
  capturing = on;
}
