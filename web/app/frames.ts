/** The animation frames of the window; tests hand in their own. */
export interface Frames {
  request(run: () => void): unknown;
  cancel(handle: unknown): void;
  /** No frames run while the document is hidden. */
  hidden(): boolean;
}

/** The window's own frames, or null where there are none. */
export function systemFrames(): Frames | null {
  if (typeof requestAnimationFrame !== 'function') return null;
  return {
    request: (run) => requestAnimationFrame(run),
    cancel: (handle) => cancelAnimationFrame(handle as number),
    hidden: () => typeof document !== 'undefined' && document.hidden,
  };
}
