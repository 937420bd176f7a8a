/** The diagnostics log as the account code writes it. */
export function logDiag(_tag: string, _data?: unknown): void {
  // Wired to the window's diagnostics ring once the frame provides it.
}
